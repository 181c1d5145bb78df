#include "application_window.h"

#include <QCoreApplication>

namespace {

const QEvent::Type kWindowMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class WindowMessageEvent final : public QEvent {
public:
    explicit WindowMessageEvent(const sensor::WindowMessage& message)
        : QEvent(kWindowMessageEvent), message(message) {}
    sensor::WindowMessage message;
};

} // namespace

ApplicationWindow::ApplicationWindow(const QString& title, ExceptionHandler exceptionHandler)
    : title_(title), exceptionHandler_(std::move(exceptionHandler)) {
    setObjectName(title);
}

ApplicationWindow::HookId ApplicationWindow::hookMainWindow(Hook hook) {
    return hooks_.insert(hooks_.end(), std::move(hook));
}

void ApplicationWindow::unhookMainWindow(HookId hook) {
    hooks_.erase(hook);
}

void ApplicationWindow::postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) {
    QCoreApplication::postEvent(this, new WindowMessageEvent({number, wParam, lParam, 0}));
}

sensor::WindowMessage ApplicationWindow::sendMessage(std::uint32_t number, std::uint32_t wParam,
                                                     std::uint32_t lParam) {
    sensor::WindowMessage message{number, wParam, lParam, 0};
    handle(message);
    return message;
}

void ApplicationWindow::customEvent(QEvent* event) {
    if (event->type() == kWindowMessageEvent) {
        handle(static_cast<WindowMessageEvent*>(event)->message);
    }
}

void ApplicationWindow::handle(sensor::WindowMessage& message) {
    message.result = 0;
    try {
        for (const Hook& hook : hooks_) {
            if (hook(message)) {
                return;
            }
        }
    } catch (...) {
        exceptionHandler_(std::current_exception());
    }
}
