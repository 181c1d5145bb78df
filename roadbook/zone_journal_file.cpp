/*
 * Keeps a sheet's journal on disk: writes it whole, finds and reads it back, moves it aside under
 * a free name, and removes it or temporary files left beside it. A lookup tells apart no journal,
 * a file that could not be read, and bytes passed to readZoneJournal(). Setting aside does not
 * test for damage itself; that is the caller's decision.
 */
#include "roadbook/zone_journal_file.h"

#include "roadbook/file_replacement.h"

#include <filesystem>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <system_error>

namespace roadbook {

namespace {

fairezr::Failure<> failure(const QString& reason) {
    return fairezr::Failure<>{reason.toStdString()};
}

} // namespace

QString zoneJournalPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("zone-journal.json"));
}

QString zoneJournalLockPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("zone-journal.lock"));
}

fairezr::Result<void> writeZoneJournal(const QString& journalPath, const SheetTexts& sheet) {
    std::error_code error;
    // replaceFile() needs the folder to exist; one that is already there is no error.
    std::filesystem::create_directories(QFileInfo(journalPath).filesystemAbsolutePath(), error);
    if (error) {
        return fairezr::Failure<>{error.message()};
    }
    const auto replaced = replaceFile(journalPath, zoneJournalBytes(sheet));
    // A failure can also mean that the new journal is in place and only its folder could not be
    // flushed.
    if (!replaced) {
        return fairezr::Failure<>{replaced.failure().reason};
    }
    return {};
}

fairezr::Result<void> removeZoneJournal(const QString& journalPath) {
    return removeFile(journalPath);
}

std::optional<FoundJournal> findZoneJournal(const QString& journalPath) {
    QFile file(journalPath);
    if (!file.exists()) {
        return std::nullopt;
    }
    FoundJournal found;
    if (!file.open(QIODevice::ReadOnly)) {
        found.readError = file.errorString();
        return found;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so this test comes first: a read cut
    // short must not be parsed as the whole journal.
    if (file.error() != QFileDevice::NoError) {
        found.readError = file.errorString();
        return found;
    }
    found.reading = readZoneJournal(bytes);
    return found;
}

QString foundJournalDamageText(const FoundJournal& found) {
    // Tested first, because after a read error the reading was never filled in.
    if (!found.readError.isEmpty()) {
        return QStringLiteral("le fichier ne peut pas être lu (%1)").arg(found.readError);
    }
    return journalDamageText(found.reading);
}

fairezr::Result<QString> setAsideDamagedJournal(const QString& journalPath) {
    QString target = journalPath + QStringLiteral(".illisible");
    // Tries zone-journal.json.illisible, then zone-journal.json.2.illisible and so on, so files
    // set aside earlier are kept.
    for (int number = 2; QFileInfo::exists(target); ++number) {
        target = QStringLiteral("%1.%2.illisible").arg(journalPath).arg(number);
    }
    QFile file(journalPath);
    if (!file.rename(target)) {
        return failure(file.errorString());
    }
    // The rename is already done: on this failure the journal stands under its new name all the
    // same.
    if (auto flushed = flushFolder(QFileInfo(journalPath).absolutePath()); !flushed) {
        return flushed.failure();
    }
    return target;
}

int removeJournalFilesLeftBehind(const QString& folder) {
    // Earlier versions wrote the journal through QSaveFile, whose temporary files take the
    // journal's name and six characters of their own.
    static const QRegularExpression names(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(zone-journal\.json\.(fairezr-[A-Za-z0-9]{6}\.tmp|[A-Za-z0-9]{6}))")));
    // The journal and its set-aside copies do not match the pattern, since "illisible" has nine
    // letters, not six.
    return removeFilesLeftBehind(folder, names, kLeftTemporaryFileAge);
}

} // namespace roadbook
