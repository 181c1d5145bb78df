/*
 * Puts the bytes of a ZR file under the name the user chose, and words a failure for the user. On
 * Linux, ZrFileTarget::find() first settles what the name designates: a FIFO or a device is
 * written through the descriptor that the target holds open, a regular or absent file is replaced
 * or made at the path it gives. Other systems go straight to the replacement. Either way the
 * result's kind tells a file that could not be made from a write that failed.
 */
#include "roadbook/zr_file_writer.h"

#include "roadbook/file_replacement.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#ifdef Q_OS_LINUX
#include "roadbook/broken_pipe_guard.h"
#include "roadbook/zr_file_target.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>
#endif

namespace roadbook {

namespace {

using Failed = fairezr::Failure<ZrWriteFailure>;

bool isReadOnly(const QFileInfo& target) {
    constexpr QFileDevice::Permissions kAnyWriteBit =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(target.permissions() & kAnyWriteBit) || !target.isWritable();
}

// Replaces the file at `path`, or makes it, through a temporary file beside it.
ZrWriteResult replaceWhole(const QString& path, const QByteArray& content) {
    const QFileInfo target(path);
    // exists() comes first: a missing file shows no write permission and would count as read-only,
    // so no new file could be made.
    if (target.exists() && (target.isDir() || isReadOnly(target))) {
        return Failed{ZrWriteFailure::CannotCreate,
                      systemWordsFor(target.isDir() ? OwnRefusal::Folder : OwnRefusal::ReadOnly)};
    }
    removeZrFilesLeftBehind(target.absolutePath());
    const auto replaced = replaceFile(path, content, InPlace::WhereTheFolderTakesNoNewFile);
    if (replaced) {
        return {};
    }
    switch (replaced.failure().kind) {
    case ReplacementStep::Create:
    case ReplacementStep::Rename:
        return Failed{ZrWriteFailure::CannotCreate, replaced.failure().reason};
    case ReplacementStep::Write:
    case ReplacementStep::FlushFolder:
        break;
    }
    return Failed{ZrWriteFailure::WriteFailed, replaced.failure().reason};
}

#ifdef Q_OS_LINUX
// Writes to a FIFO or a device, which has no content of its own to keep or replace.
ZrWriteResult writeInPlace(int descriptor, const QByteArray& content) {
    QFile device;
    // Unbuffered, so that a failed write shows at once and the fsync() below finds the bytes
    // already handed to the kernel. The descriptor stays open when `device` goes: the ZrFileTarget
    // owns it and closes it.
    if (!device.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle)) {
        return Failed{ZrWriteFailure::CannotCreate, device.errorString().toStdString()};
    }
    const BrokenPipeGuard readerMayGoAway;
    if (auto written = writeZrContent(device, content); !written) {
        return written;
    }
    // A disk written whole has a flush; a FIFO or a character device has none (EINVAL).
    if (fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        return Failed{ZrWriteFailure::WriteFailed, std::generic_category().message(errno)};
    }
    return {};
}
#endif

} // namespace

ZrWriteResult writeZrContent(QIODevice& device, const QByteArray& content) {
    qsizetype written = 0;
    // One write may take only a part: of 10 bytes, a step of 4 leaves 6 to write from offset 4. An
    // empty content skips the loop and succeeds.
    while (written < content.size()) {
        const qint64 step = device.write(content.constData() + written, content.size() - written);
        // Zero counts as a failure too, else the loop would turn forever on a device that takes
        // nothing.
        if (step <= 0) {
            return Failed{ZrWriteFailure::WriteFailed, device.errorString().toStdString()};
        }
        written += step;
    }
    return {};
}

ZrWriteResult writeZrFile(const QString& fileName, const QByteArray& content) {
#ifdef Q_OS_LINUX
    const fairezr::Result<ZrFileTarget> target = ZrFileTarget::find(fileName);
    if (!target) {
        return Failed{ZrWriteFailure::CannotCreate, target.failure().reason};
    }
    if (target->kind() == ZrFileTarget::Kind::SpecialFile) {
        return writeInPlace(target->descriptor(), content);
    }
    const ZrWriteResult result = replaceWhole(target->path(), content);
    if (!result) {
        // Asked only after a failure: an empty content written with success also leaves an empty
        // file, which has to stay.
        target->discardIfMadeHere();
    }
    return result;
#else
    return replaceWhole(fileName, content);
#endif
}

int removeZrFilesLeftBehind(const QString& folder) {
    return folder.isEmpty() ? 0 : removeFilesLeftBehind(folder, temporaryFileNames(), kLeftTemporaryFileAge);
}

QString zrWriteErrorText(const fairezr::Failure<ZrWriteFailure>& failure, const QString& fileName) {
    const QString text = failure.kind == ZrWriteFailure::CannotCreate
                             ? QStringLiteral("Impossible de créer le fichier ") + fileName
                             : QStringLiteral("Erreur d'écriture dans le flux");
    if (failure.reason.empty()) {
        return text;
    }
    return text + QStringLiteral(".\n") + QString::fromStdString(failure.reason);
}

} // namespace roadbook
