#pragma once

#include "app/shell/dialogs.h"

#include <QPointer>
#include <QWidget>

// The boxes and the file-save dialog as Qt draws them, application-modal and owned by the main
// window once it is given: a window manager or a Wayland compositor places an owned box over
// its owner, and one that belongs to no window wherever it likes.
class QtDialogs final : public Dialogs {
public:
    // From now on every box belongs to `window`; a box opened after the window is gone
    // belongs to none.
    void ownBoxesBy(QWidget& window) { owner_ = &window; }

    void showMessage(const QString& caption, const QString& text) override;
    bool confirmQuit() override;
    bool confirmWarning(const QString& caption, const QString& text) override;
    bool offerZoneBack(QWidget& window, const QString& caption, const QString& text) override;
    void showError(const QString& caption, const QString& text) override;
    std::optional<QString> chooseSaveFileName(const SaveDialogSettings& settings) override;

private:
    QPointer<QWidget> owner_;
};
