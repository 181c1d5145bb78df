#pragma once

#include "app/shell/application_window.h"
#include "app/shell/dialogs.h"

#include <exception>
#include <functional>
#include <QString>

// The application object: the title, the hidden application window, and the message loop's
// last line of defence: an exception that escapes a handler is shown in the error box and
// the program goes on with the state the handler left.
class Application {
public:
    // `programPath`: the program file, whose name gives the title.
    Application(const QString& programPath, Dialogs& dialogs);

    const QString& title() const { return title_; }
    ApplicationWindow& window() { return window_; }

    // Runs an event handler as the message loop does.
    void runHandler(const std::function<void()>& handler);

    // Shows an escaped exception in the error box.
    void showException(std::exception_ptr exception);

private:
    Dialogs& dialogs_;
    QString title_;
    ApplicationWindow window_;
};
