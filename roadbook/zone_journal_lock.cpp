/*
 * Takes the journal's lock and gives it back. take() readies the folder and the path and leaves
 * the locking to lockFile(); the handle it returns is the whole record of holding the lock, until
 * the destructor hands it to unlockFile().
 */
#include "roadbook/zone_journal_lock.h"

#include <filesystem>
#include <QFileInfo>
#include <system_error>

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
    const auto unavailable = [](const std::error_code& error) {
        return fairezr::Failure<Refusal>{Refusal::Unavailable, error.message()};
    };
    const std::filesystem::path lock = QFileInfo(lockPath_).filesystemAbsoluteFilePath();
    std::error_code error;
    std::filesystem::create_directories(lock.parent_path(), error);
    if (error) {
        return unavailable(error);
    }
    // No program makes a folder of that name, and an empty one holds nothing.
    if (std::filesystem::is_directory(lock, error) && !std::filesystem::remove(lock, error)) {
        // remove() deletes a folder only when it is empty; one with something in it ends here as
        // Unavailable.
        return unavailable(error);
    }
    auto locked = lockFile(lockPath_);
    if (!locked) {
        return locked.failure();
    }
    handle_ = locked.value();
    return {};
}

} // namespace roadbook
