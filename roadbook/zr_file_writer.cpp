#include "zr_file_writer.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace roadbook {

namespace {

bool isReadOnly(const QFileInfo& target) {
    constexpr QFileDevice::Permissions kAnyWriteBit =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(target.permissions() & kAnyWriteBit) || !target.isWritable();
}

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
    const QFileInfo target(fileName);
    if (target.exists() && (target.isDir() || isReadOnly(target))) {
        return ZrWriteResult::CannotCreate;
    }
    QSaveFile file(fileName);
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
