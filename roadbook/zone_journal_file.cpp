#include "roadbook/zone_journal_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace roadbook {

QString zoneJournalPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("zone-journal.json"));
}

QString zoneJournalLockPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("zone-journal.lock"));
}

std::optional<QString> writeZoneJournal(const QString& journalPath, const SheetTexts& sheet) {
    if (!QDir().mkpath(QFileInfo(journalPath).absolutePath())) {
        return QStringLiteral("cannot create the folder %1").arg(QFileInfo(journalPath).absolutePath());
    }
    // QSaveFile::commit() syncs the temporary file to the disk before it renames it over the
    // journal: after a power cut the journal is the new one or the old one, never a part.
    QSaveFile file(journalPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QByteArray bytes = zoneJournalBytes(sheet);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QString> removeZoneJournal(const QString& journalPath) {
    QFile file(journalPath);
    if (!file.exists() || file.remove()) {
        return std::nullopt;
    }
    return file.errorString();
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
    if (file.error() != QFileDevice::NoError) {
        found.readError = file.errorString();
        return found;
    }
    found.reading = readZoneJournal(bytes);
    return found;
}

QString foundJournalDamageText(const FoundJournal& found) {
    if (!found.readError.isEmpty()) {
        return QStringLiteral("le fichier ne peut pas être lu (%1)").arg(found.readError);
    }
    return journalDamageText(found.reading);
}

std::optional<QString> setAsideDamagedJournal(const QString& journalPath, QString& error) {
    QString target = journalPath + QStringLiteral(".illisible");
    for (int number = 2; QFileInfo::exists(target); ++number) {
        target = QStringLiteral("%1.%2.illisible").arg(journalPath).arg(number);
    }
    QFile file(journalPath);
    if (!file.rename(target)) {
        error = file.errorString();
        return std::nullopt;
    }
    return target;
}

} // namespace roadbook
