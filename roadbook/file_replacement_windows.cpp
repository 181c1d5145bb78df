#include "common/windows_system_text.h"
#include "roadbook/file_replacement.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <string>
#include <windows.h>

namespace roadbook {

namespace {

using Failed = fairezr::Failure<ReplacementStep>;

// The name as the system's calls take it: backslashes, and the long-path prefix where the name
// is longer than the classic limit.
std::wstring nativeName(const QString& path) {
    QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (name.size() >= MAX_PATH && !name.startsWith(QStringLiteral("\\\\"))) {
        name.prepend(QStringLiteral("\\\\?\\"));
    }
    return name.toStdWString();
}

Failed failed(ReplacementStep step, DWORD error) {
    return Failed{step, fairezr::windowsSystemText(error)};
}

// Every byte to the file, then its buffers flushed to the disk and the handle closed, each
// checked; the handle is closed in every case.
fairezr::Result<void, ReplacementStep> writeFlushAndClose(HANDLE file, const QByteArray& content) {
    qsizetype written = 0;
    while (written < content.size()) {
        const auto wanted = static_cast<DWORD>(std::min<qsizetype>(content.size() - written, 1 << 30));
        DWORD step = 0;
        if (!WriteFile(file, content.constData() + written, wanted, &step, nullptr) || step == 0) {
            const DWORD error =
                step == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
            CloseHandle(file);
            return failed(ReplacementStep::Write, error);
        }
        written += step;
    }
    if (!FlushFileBuffers(file)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return failed(ReplacementStep::Write, error);
    }
    if (!CloseHandle(file)) {
        return failed(ReplacementStep::Write, GetLastError());
    }
    return {};
}

fairezr::Result<void, ReplacementStep> writeInPlace(const QString& path, const QByteArray& content) {
    const HANDLE file = CreateFileW(nativeName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return failed(ReplacementStep::Create, GetLastError());
    }
    return writeFlushAndClose(file, content);
}

// Windows refuses to replace or remove a file that another program holds open without sharing
// its deletion, as a virus scanner, an indexer or a backup tool does for a moment: such a
// refusal is tried again for half a second before it counts. `attempt` returns whether it
// succeeded, the error in GetLastError() when not.
template <typename Attempt> bool whileHeldElsewhere(Attempt attempt) {
    for (int tries = 1;; ++tries) {
        if (attempt()) {
            return true;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || tries == 20) {
            SetLastError(error);
            return false;
        }
        Sleep(25);
    }
}

} // namespace

fairezr::Result<void, ReplacementStep> replaceFile(const QString& path, const QByteArray& content,
                                                   InPlace inPlace) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const std::wstring targetName = nativeName(path);
    const DWORD attributes = GetFileAttributesW(targetName.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);

    QString temporary;
    std::wstring temporaryName;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    // CREATE_NEW: a name that is taken, by anything, is never written through.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = QStringLiteral("%1/%2").arg(folder, newTemporaryFileName(target.fileName()));
        temporaryName = nativeName(temporary);
        file = CreateFileW(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        error = GetLastError();
        if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (inPlace == InPlace::WhereTheFolderTakesNoNewFile && exists && error == ERROR_ACCESS_DENIED) {
            return writeInPlace(path, content);
        }
        return failed(ReplacementStep::Create, error);
    }
    if (auto written = writeFlushAndClose(file, content); !written) {
        DeleteFileW(temporaryName.c_str());
        return written;
    }
    // Write-through: the call returns once the new name is on the disk, which is what flushing
    // the folder does elsewhere; Windows has no flush of a folder for a program.
    if (!whileHeldElsewhere([&] {
            return MoveFileExW(temporaryName.c_str(), targetName.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        })) {
        error = GetLastError();
        DeleteFileW(temporaryName.c_str());
        return failed(ReplacementStep::Rename, error);
    }
    return {};
}

std::string systemWordsFor(OwnRefusal) {
    // Windows refuses a read-only file and a folder alike: access denied.
    return fairezr::windowsSystemText(ERROR_ACCESS_DENIED);
}

fairezr::Result<void> removeFile(const QString& path) {
    const std::wstring name = nativeName(path);
    if (!whileHeldElsewhere([&] { return DeleteFileW(name.c_str()) != 0; })) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {};
        }
        return fairezr::Failure<>{fairezr::windowsSystemText(error)};
    }
    return {};
}

fairezr::Result<void> flushFolder(const QString&) {
    // Windows gives a program no flush of a folder; the renames here ask for write-through.
    return {};
}

} // namespace roadbook
