#include "app/qt_dialogs.h"

#include "app/save_file_dialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// A box with a single OK button that Enter and Escape both answer. The text is shown as it
// stands: a file name such as "<b>x</b>.txt" is no markup.
void showOkBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

// A warning answered "Oui" or "Non", `yesByDefault` saying which Enter gives; Escape and the box's
// own close button answer "Non". True for "Oui". The text is shown as it stands.
bool askOuiNon(QWidget* owner, const QString& caption, const QString& text, bool yesByDefault) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(yesByDefault ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

void QtDialogs::showMessage(const QString& caption, const QString& text) {
    showOkBox(owner_, QMessageBox::NoIcon, caption, text);
}

void QtDialogs::showError(const QString& caption, const QString& text) {
    showOkBox(owner_, QMessageBox::Critical, caption, text);
}

bool QtDialogs::confirmQuit() {
    return askOuiNon(owner_, QStringLiteral("Avertissement"),
                     QStringLiteral("Etes-vous sûr de vouloir quitter l'application ?"), true);
}

bool QtDialogs::confirmWarning(const QString& caption, const QString& text) {
    return askOuiNon(owner_, caption, text, false);
}

bool QtDialogs::offerZoneBack(QWidget& window, const QString& caption, const QString& text) {
    // The window's own box: a window manager that activates the window only after it is
    // shown would otherwise raise it over a box that belongs to no window.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, &window);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    // A "no" or "reject" role would make it the escape button; with an action role the box has
    // none, and ignores Escape and its own close button.
    QPushButton* no = box.addButton(QStringLiteral("&Non"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() != no;
}

std::optional<QString> QtDialogs::chooseSaveFileName(const SaveDialogSettings& settings) {
    return showSaveFileDialog(settings, owner_);
}
