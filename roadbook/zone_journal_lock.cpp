#include "roadbook/zone_journal_lock.h"

#include <QDir>
#include <QFileInfo>

namespace roadbook {

ZoneJournalLock::ZoneJournalLock(const QString& lockPath) : lockPath_(lockPath) {}

ZoneJournalLock::~ZoneJournalLock() {
    if (held()) {
        unlockFile(handle_);
    }
}

fairezr::Result<void, ZoneJournalLock::Refusal> ZoneJournalLock::take() {
    if (held()) {
        return {};
    }
    const auto unavailable = [](const QString& reason) {
        return fairezr::Failure<Refusal>{Refusal::Unavailable, reason.toStdString()};
    };
    const QString folder = QFileInfo(lockPath_).absolutePath();
    if (!QDir().mkpath(folder)) {
        return unavailable(QStringLiteral("cannot create the folder %1").arg(folder));
    }
    // No program makes a folder of that name, and an empty one holds nothing.
    if (QFileInfo(lockPath_).isDir() && !QDir().rmdir(lockPath_)) {
        return unavailable(QStringLiteral("%1 is a folder that cannot be removed").arg(lockPath_));
    }
    auto locked = lockFile(lockPath_);
    if (!locked) {
        return locked.failure();
    }
    handle_ = locked.value();
    return {};
}

} // namespace roadbook
