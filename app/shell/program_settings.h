#pragma once

#include <QSettings>
#include <QString>

// What one run of the program leaves for the next: one INI file, fairezr.ini, in the program's
// own data folder beside the zone journal. Never the registry: the portable Windows folder
// leaves nothing behind but that file.
class ProgramSettings {
public:
    // `folder`: the program's own data folder, made when the first setting is written.
    explicit ProgramSettings(const QString& folder);

    static QString fileName(const QString& folder);

    // The folder of the last ZR file accepted in the save dialog; empty when there is none.
    QString saveFolder() const;
    // Written at once. A file that cannot be written costs only the folder: the next run's
    // first dialog then opens in the user's documents.
    void setSaveFolder(const QString& folder);

private:
    QSettings settings_;
};
