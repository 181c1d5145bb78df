#include "roadbook/file_replacement.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <system_error>
#include <unistd.h>

namespace roadbook {

namespace {

using Failed = fairezr::Failure<ReplacementStep>;

// The system's own words for `error`, in the user's language where the system has them: what a
// navigator may read under the program's French message. Which call failed on which file is
// the caller's to say, where it says more.
std::string systemReason(int error) {
    return std::generic_category().message(error);
}

Failed failed(ReplacementStep step, int error) {
    return Failed{step, systemReason(error)};
}

// Every byte of `content` to `descriptor`; a write that takes none is a full disk.
fairezr::Result<void, ReplacementStep> writeAll(int descriptor, const QByteArray& content) {
    qsizetype written = 0;
    while (written < content.size()) {
        const auto wanted = static_cast<size_t>(std::min<qsizetype>(content.size() - written, SSIZE_MAX));
        const ssize_t step = ::write(descriptor, content.constData() + written, wanted);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            return failed(ReplacementStep::Write, step < 0 ? errno : ENOSPC);
        }
        written += step;
    }
    return {};
}

// The data on the disk, then the descriptor closed, each checked: a write the system took into
// its cache may yet fail on its way to the disk, and the flush is where that shows.
fairezr::Result<void, ReplacementStep> flushAndClose(int descriptor) {
    if (fdatasync(descriptor) != 0) {
        const int error = errno;
        close(descriptor);
        return failed(ReplacementStep::Write, error);
    }
    // Linux closes the descriptor even when close() is interrupted; the data is on the disk.
    if (close(descriptor) != 0 && errno != EINTR) {
        return failed(ReplacementStep::Write, errno);
    }
    return {};
}

fairezr::Result<void, ReplacementStep> writeInPlace(const QString& path, const QByteArray& content) {
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = open(name.constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return failed(ReplacementStep::Create, errno);
    }
    if (auto written = writeAll(descriptor, content); !written) {
        close(descriptor);
        return written;
    }
    return flushAndClose(descriptor);
}

} // namespace

fairezr::Result<void, ReplacementStep> replaceFile(const QString& path, const QByteArray& content,
                                                   InPlace inPlace) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QByteArray targetName = QFile::encodeName(path);
    struct stat existing {};
    const bool exists = stat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    QString temporary;
    QByteArray temporaryName;
    int descriptor = -1;
    // O_EXCL: a name that is taken, by anything, is never written through.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = QStringLiteral("%1/%2").arg(folder, newTemporaryFileName(target.fileName()));
        temporaryName = QFile::encodeName(temporary);
        descriptor =
            open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        const int error = errno;
        if (inPlace == InPlace::WhereTheFolderTakesNoNewFile && exists &&
            (error == EACCES || error == EPERM)) {
            return writeInPlace(path, content);
        }
        return failed(ReplacementStep::Create, error);
    }
    if (exists) {
        // Where the file system keeps no permissions of its own (FAT), it refuses; nothing is lost.
        static_cast<void>(fchmod(descriptor, existing.st_mode & 0777));
    }
    auto written = writeAll(descriptor, content);
    if (!written) {
        close(descriptor);
    } else {
        written = flushAndClose(descriptor);
    }
    if (!written) {
        unlink(temporaryName.constData());
        return written;
    }
    if (rename(temporaryName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        unlink(temporaryName.constData());
        return failed(ReplacementStep::Rename, error);
    }
    if (auto flushed = flushFolder(folder); !flushed) {
        return Failed{ReplacementStep::FlushFolder, flushed.failure().reason};
    }
    return {};
}

std::string systemWordsFor(OwnRefusal refusal) {
    return systemReason(refusal == OwnRefusal::Folder ? EISDIR : EACCES);
}

fairezr::Result<void> removeFile(const QString& path) {
    if (unlink(QFile::encodeName(path).constData()) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return fairezr::Failure<>{systemReason(errno)};
    }
    return flushFolder(QFileInfo(path).absolutePath());
}

fairezr::Result<void> flushFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int descriptor = open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == EACCES) {
            return {};
        }
        return fairezr::Failure<>{systemReason(errno)};
    }
    int flushed = fsync(descriptor);
    int error = errno;
    // EINVAL: the file system has no flush for folders.
    if (flushed != 0 && (error == EINVAL || error == EOPNOTSUPP)) {
        flushed = 0;
    }
    // FAT (a USB stick's) writes a folder's entries, and a file's size and first cluster with
    // them, through the disk's own buffers, which neither the folder's flush nor the file's
    // reaches for sure: the system's writeback may take them first and leave them unwritten.
    // Only the whole file system's flush writes them all.
    struct statfs fileSystem {};
    if (flushed == 0 && fstatfs(descriptor, &fileSystem) == 0 && fileSystem.f_type == MSDOS_SUPER_MAGIC) {
        flushed = syncfs(descriptor);
        error = errno;
    }
    close(descriptor);
    if (flushed != 0) {
        return fairezr::Failure<>{systemReason(error)};
    }
    return {};
}

} // namespace roadbook
