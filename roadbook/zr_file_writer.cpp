#include "roadbook/zr_file_writer.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include "roadbook/broken_pipe_guard.h"
#include "roadbook/zr_file_target.h"
#endif

namespace roadbook {

namespace {

bool isReadOnly(const QFileInfo& target) {
    constexpr QFileDevice::Permissions kAnyWriteBit =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(target.permissions() & kAnyWriteBit) || !target.isWritable();
}

// Replaces the file at `path`, or makes it, through a temporary file beside it.
ZrWriteResult replaceWhole(const QString& path, const QByteArray& content) {
    const QFileInfo target(path);
    if (target.exists() && (target.isDir() || isReadOnly(target))) {
        return ZrWriteResult::CannotCreate;
    }
    QSaveFile file(path);
    // Where the folder takes no new file, the file is written in place, with its mode kept.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a full disk shows as a short write here rather than at commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return ZrWriteResult::CannotCreate;
    }
    // On every early return the QSaveFile discards its temporary file and leaves the target.
    const ZrWriteResult written = writeZrContent(file, content);
    if (written != ZrWriteResult::Written) {
        return written;
    }
    if (!file.commit()) {
        return file.error() == QFileDevice::RenameError ? ZrWriteResult::CannotCreate
                                                        : ZrWriteResult::WriteFailed;
    }
    return ZrWriteResult::Written;
}

#ifdef Q_OS_LINUX
// Writes to a FIFO or a device, which has no content of its own to keep or replace.
ZrWriteResult writeInPlace(int descriptor, const QByteArray& content) {
    QFile device;
    if (!device.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle)) {
        return ZrWriteResult::CannotCreate;
    }
    const BrokenPipeGuard readerMayGoAway;
    return writeZrContent(device, content);
}
#endif

} // namespace

ZrWriteResult writeZrContent(QIODevice& device, const QByteArray& content) {
    qsizetype written = 0;
    while (written < content.size()) {
        const qint64 step = device.write(content.constData() + written, content.size() - written);
        if (step <= 0) {
            return ZrWriteResult::WriteFailed;
        }
        written += step;
    }
    return ZrWriteResult::Written;
}

ZrWriteResult writeZrFile(const QString& fileName, const QByteArray& content) {
#ifdef Q_OS_LINUX
    const ZrFileTarget target = ZrFileTarget::find(fileName);
    switch (target.kind()) {
    case ZrFileTarget::Kind::Refused:
        return ZrWriteResult::CannotCreate;
    case ZrFileTarget::Kind::SpecialFile:
        return writeInPlace(target.descriptor(), content);
    case ZrFileTarget::Kind::Absent:
    case ZrFileTarget::Kind::RegularFile:
        break;
    }
    const ZrWriteResult result = replaceWhole(target.path(), content);
    if (result != ZrWriteResult::Written) {
        target.discardIfMadeHere();
    }
    return result;
#else
    return replaceWhole(fileName, content);
#endif
}

QString zrWriteErrorText(ZrWriteResult result, const QString& fileName) {
    switch (result) {
    case ZrWriteResult::Written:
        return {};
    case ZrWriteResult::CannotCreate:
        return QStringLiteral("Impossible de créer le fichier ") + fileName;
    case ZrWriteResult::WriteFailed:
        return QStringLiteral("Erreur d'écriture dans le flux");
    }
    return {};
}

} // namespace roadbook
