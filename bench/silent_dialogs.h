#pragma once

#include "app/shell/dialogs.h"

// The program's boxes answered at once, so that none opens during a benchmark: the close
// question says yes, a warning question no, the file dialog answers saveAs (cancelled when there
// is none). Counts the plain messages, warnings and errors, which a benchmark's run must not cause.
class SilentDialogs final : public Dialogs {
public:
    void showMessage(const QString&, const QString&) override { ++messages; }
    bool confirmQuit() override { return true; }
    bool confirmWarning(const QString&, const QString&) override {
        ++messages;
        return false;
    }
    bool offerZoneBack(QWidget&, const QString&, const QString&) override { return false; }
    void showError(const QString&, const QString&) override { ++errors; }
    std::optional<QString> chooseSaveFileName(const SaveDialogSettings&) override { return saveAs; }

    std::optional<QString> saveAs;
    int messages = 0;
    int errors = 0;
};
