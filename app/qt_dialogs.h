#pragma once

#include "app/shell/dialogs.h"

// The boxes and the file-save dialog as Qt draws them, centred on the screen and
// application-modal.
class QtDialogs final : public Dialogs {
public:
    void showMessage(const QString& caption, const QString& text) override;
    bool confirmQuit() override;
    bool confirmWarning(const QString& caption, const QString& text) override;
    bool offerZoneBack(QWidget& window, const QString& caption, const QString& text) override;
    void showError(const QString& caption, const QString& text) override;
    std::optional<QString> chooseSaveFileName(const SaveDialogSettings& settings) override;
};
