#include "app/save_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

std::optional<QString> showSaveFileDialog(const SaveDialogSettings& settings, QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(settings.defaultExtension);
    // The pattern goes to the dialog as it stands; only the description is shown.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(settings.filterDescription + QStringLiteral(" (") + settings.filterPattern + u')');
    // The folder goes to the dialog on its own, and the name without its folder.
    dialog.setDirectory(settings.folder);
    if (!settings.fileName.isEmpty()) {
        dialog.selectFile(QFileInfo(settings.fileName).fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}
