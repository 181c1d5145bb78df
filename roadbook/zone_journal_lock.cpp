#include "roadbook/zone_journal_lock.h"

#include <QDir>
#include <QFileInfo>

namespace roadbook {

ZoneJournalLock::ZoneJournalLock(const QString& lockPath) : lockPath_(lockPath), lock_(lockPath) {
    // A lock is stale only when the program that wrote it no longer runs, never because it is
    // old: one program measures zones for hours.
    lock_.setStaleLockTime(0);
}

ZoneJournalLock::Outcome ZoneJournalLock::take() {
    const QString folder = QFileInfo(lockPath_).absolutePath();
    if (!QDir().mkpath(folder)) {
        error_ = QStringLiteral("cannot create the folder %1").arg(folder);
        return Outcome::Failed;
    }
    if (lock_.tryLock(0)) {
        return Outcome::Taken;
    }
    switch (lock_.error()) {
    case QLockFile::LockFailedError:
        return Outcome::HeldElsewhere;
    case QLockFile::PermissionError:
        error_ = QStringLiteral("no permission to create %1").arg(lockPath_);
        return Outcome::Failed;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    error_ = QStringLiteral("cannot write %1").arg(lockPath_);
    return Outcome::Failed;
}

} // namespace roadbook
