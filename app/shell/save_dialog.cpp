/*
 * Chooses where the save dialog opens, shows it through Dialogs and records the outcome. One
 * settings object lasts between calls: execute() refreshes its folder, and an accepted name stays
 * in it to lead the next search. With ProgramSettings attached, that name's folder also outlives
 * the run.
 */
#include "app/shell/save_dialog.h"

#include "app/shell/program_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

SaveDialog::SaveDialog(const QString& defaultExtension, const QString& filter) {
    // "ZR|*.zr" splits into "ZR" and "*.zr". Without a bar the index is -1, and left(-1) and
    // mid(0) both give the whole filter.
    const qsizetype bar = filter.indexOf(u'|');
    settings_.defaultExtension = defaultExtension;
    settings_.filterDescription = filter.left(bar);
    settings_.filterPattern = filter.mid(bar + 1);
}

void SaveDialog::rememberFolderIn(ProgramSettings& settings) {
    remembered_ = &settings;
}

std::optional<QString> SaveDialog::execute(Dialogs& dialogs) {
    settings_.folder = openingFolder();
    std::optional<QString> accepted = dialogs.chooseSaveFileName(settings_);
    if (accepted) {
        settings_.fileName = *accepted;
        if (remembered_ != nullptr) {
            remembered_->setSaveFolder(QFileInfo(*accepted).absolutePath());
        }
    }
    return accepted;
}

QString SaveDialog::openingFolder() const {
    // A folder that has gone since (a USB stick pulled out) gives way to the next one.
    if (const QString folder = QFileInfo(settings_.fileName).absolutePath();
        !settings_.fileName.isEmpty() && isFolder(folder)) {
        return folder;
    }
    if (remembered_ != nullptr) {
        // An empty or vanished folder fails isFolder() and falls through.
        if (const QString folder = remembered_->saveFolder(); isFolder(folder)) {
            return folder;
        }
    }
    if (const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        isFolder(documents)) {
        return documents;
    }
    return QDir::homePath();
}
