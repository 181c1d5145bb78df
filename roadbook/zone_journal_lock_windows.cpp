/*
 * Locks and unlocks the journal's lock file through the Windows API. lockFile() opens the file,
 * then locks its first byte without waiting; the open handle carries the lock until unlockFile()
 * ends both.
 */
#include "common/windows_system_text.h"
#include "roadbook/zone_journal_lock.h"

#include <QDir>
#include <QFileInfo>
#include <windows.h>

namespace roadbook {

fairezr::Result<ZoneJournalLock::Handle, ZoneJournalLock::Refusal>
ZoneJournalLock::lockFile(const QString& path) {
    const std::wstring name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
    // The system's own words: they may reach the navigator's box.
    const auto refusal = [](Refusal kind, DWORD error) {
        return fairezr::Failure<Refusal>{kind, fairezr::windowsSystemText(error)};
    };
    // Everything is shared, so that a second program can open the file too and LockFileEx() alone
    // decides who holds it.
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShared, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A lock file left read-only locks all the same.
        file = CreateFileW(name.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Earlier versions hold their lock file open, shared for reading only.
        return refusal(error == ERROR_SHARING_VIOLATION ? Refusal::HeldElsewhere : Refusal::Unavailable,
                       error);
    }
    // All zero, it sets the range's start at offset 0; the length is one byte. Windows locks bytes
    // past the end of a file too, so an empty file will do.
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        // Read before CloseHandle(), which may replace the last error.
        const DWORD error = GetLastError();
        CloseHandle(file);
        return refusal(error == ERROR_LOCK_VIOLATION ? Refusal::HeldElsewhere : Refusal::Unavailable, error);
    }
    return reinterpret_cast<Handle>(file);
}

void ZoneJournalLock::unlockFile(Handle handle) {
    const HANDLE file = reinterpret_cast<HANDLE>(handle);
    // Must name the same range as lockFile() did: offset 0, one byte.
    OVERLAPPED whole{};
    UnlockFileEx(file, 0, 1, 0, &whole);
    CloseHandle(file);
}

} // namespace roadbook
