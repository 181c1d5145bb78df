/*
 * Stores the save dialog's folder under one key of an INI file; sync() follows each change because
 * QSettings would otherwise keep it in memory until the event loop or destruction.
 */
#include "app/shell/program_settings.h"

#include <QDir>

namespace {

const QString kSaveFolderKey = QStringLiteral("SaveDialog/folder");

} // namespace

ProgramSettings::ProgramSettings(const QString& folder) : settings_(fileName(folder), QSettings::IniFormat) {}

QString ProgramSettings::fileName(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("fairezr.ini"));
}

QString ProgramSettings::saveFolder() const {
    return settings_.value(kSaveFolderKey).toString();
}

void ProgramSettings::setSaveFolder(const QString& folder) {
    settings_.setValue(kSaveFolderKey, folder);
    settings_.sync();
}
