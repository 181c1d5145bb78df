/*
 * Makes names for the temporary files that hold a file's new content, recognises such names, and
 * clears old files out of a folder. The name maker and the pattern have to agree on the form, six
 * letters or digits between a fixed mark and a fixed ending. The removal takes its pattern from
 * the caller.
 */
#include "roadbook/file_replacement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace roadbook {

QString newTemporaryFileName(const QString& fileName) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString unique;
    for (int character = 0; character < 6; ++character) {
        // sizeof also counts the closing zero byte; without the - 1 that byte could be drawn too.
        unique += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    }
    return QStringLiteral("%1.fairezr-%2.tmp").arg(fileName, unique);
}

const QRegularExpression& temporaryFileNames() {
    static const QRegularExpression names(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(.+\.fairezr-[A-Za-z0-9]{6}\.tmp)")));
    return names;
}

int removeFilesLeftBehind(const QString& folder, const QRegularExpression& names,
                          std::chrono::seconds minimumAge) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // A time in the future (another machine's clock, a stick's local time) is no age at all.
        if (names.match(entry.fileName()).hasMatch() &&
            entry.lastModified().toUTC().secsTo(now) >= minimumAge.count() &&
            QFile::remove(entry.filePath())) {
            // Counted only once the removal succeeded.
            ++removed;
        }
    }
    return removed;
}

} // namespace roadbook
