#include "app/shell/save_dialog.h"

SaveDialog::SaveDialog(const QString& defaultExtension, const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    settings_.defaultExtension = defaultExtension;
    settings_.filterDescription = filter.left(bar);
    settings_.filterPattern = filter.mid(bar + 1);
}

std::optional<QString> SaveDialog::execute(Dialogs& dialogs) {
    std::optional<QString> accepted = dialogs.chooseSaveFileName(settings_);
    if (accepted) {
        settings_.fileName = *accepted;
    }
    return accepted;
}
