#include "roadbook/zone_journal_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace roadbook {

fairezr::Result<ZoneJournalLock::Handle, ZoneJournalLock::Refusal>
ZoneJournalLock::lockFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // The system's own words: they may reach the navigator's box.
    const auto refusal = [](Refusal kind, int error) {
        return fairezr::Failure<Refusal>{kind, std::generic_category().message(error)};
    };
    // Open for writing where it may be (NFS locks only what is), else for reading: a lock file
    // left read-only locks all the same.
    int descriptor = open(name.constData(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0644);
    if (descriptor < 0 && errno == EACCES) {
        descriptor = open(name.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (descriptor < 0) {
        return refusal(Refusal::Unavailable, errno);
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(descriptor);
        return refusal(error == EWOULDBLOCK ? Refusal::HeldElsewhere : Refusal::Unavailable, error);
    }
    return Handle{descriptor};
}

void ZoneJournalLock::unlockFile(Handle handle) {
    close(static_cast<int>(handle));
}

} // namespace roadbook
