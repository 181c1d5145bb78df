/*
 * Turns escaped exceptions into error boxes: those from runHandler() and those from the window's
 * hooks meet in showException(), which picks the text by type.
 */
#include "app/shell/application.h"

#include "app/shell/application_title.h"
#include "app/shell/error_box_text.h"
#include "app/shell/user_error.h"

// title_ is declared before window_, so it is already set when the window's constructor reads it.
Application::Application(const QString& programPath, Dialogs& dialogs)
    : dialogs_(dialogs), title_(applicationTitleFromPath(programPath)),
      window_(title_, [this](std::exception_ptr exception) { showException(exception); }) {}

void Application::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        showException(std::current_exception());
    }
}

void Application::showException(std::exception_ptr exception) {
    QString message;
    try {
        // Rethrown only so that the catch clauses below can tell its type.
        std::rethrow_exception(exception);
    } catch (const UserError& error) {
        message = error.text();
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("Erreur inconnue");
    }
    dialogs_.showError(title_, errorBoxText(message));
}
