#pragma once

#include <optional>
#include <QString>

class QWidget;

// What the file-save dialog is asked to show.
struct SaveDialogSettings {
    QString defaultExtension; // added, after a full stop, to a name typed without an extension
    QString filterDescription;
    QString filterPattern;
    QString folder;   // where the dialog opens
    QString fileName; // the full name accepted last, or empty: the dialog shows its name alone
};

// The program's modal boxes and the file-save dialog. Each call returns when the box is closed;
// while it is open the main window takes no input and the application window's messages go on
// being handled. Tests answer them through a fake.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The plain message box: the caption, the text as plain text, no icon, one OK button (Enter
    // and Escape).
    virtual void showMessage(const QString& caption, const QString& text) = 0;

    // The close question; true only for "&Oui".
    virtual bool confirmQuit() = 0;

    // The question that offers back a zone left behind, over `window`, which has only just
    // been shown: the caption, the text, "&Oui" (the default) and "&Non". False only for
    // "&Non", which gives the zone up for good: neither Escape nor the box's close button
    // answers, and a box closed without an answer (the program told to end) keeps the zone.
    virtual bool offerZoneBack(QWidget& window, const QString& caption, const QString& text) = 0;

    // A warning question: the caption, the warning icon, the text as plain text, "&Oui" and
    // "&Non". "&Non" is the default and Escape's answer, and a box closed without an answer
    // says no. True only for "&Oui".
    virtual bool confirmWarning(const QString& caption, const QString& text) = 0;

    // The error box: the caption, the error icon, the text as plain text, one OK button.
    virtual void showError(const QString& caption, const QString& text) = 0;

    // The full name of the file the user accepted, or nothing when the dialog was cancelled. An
    // existing file is accepted only once the user has agreed to replace it, in the dialog's own
    // question.
    virtual std::optional<QString> chooseSaveFileName(const SaveDialogSettings& settings) = 0;
};
