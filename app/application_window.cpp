#include "application_window.h"

#include <QCoreApplication>

namespace {

// Posted when the first message is queued after the last wake-up was taken.
const QEvent::Type kMessagesQueuedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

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
    {
        std::lock_guard lock(queueMutex_);
        queued_.push_back({number, wParam, lParam, 0});
        if (wakePosted_) {
            return;
        }
        wakePosted_ = true;
    }
    QCoreApplication::postEvent(this, new QEvent(kMessagesQueuedEvent));
}

sensor::WindowMessage ApplicationWindow::sendMessage(std::uint32_t number, std::uint32_t wParam,
                                                     std::uint32_t lParam) {
    sensor::WindowMessage message{number, wParam, lParam, 0};
    handle(message);
    return message;
}

void ApplicationWindow::customEvent(QEvent* event) {
    if (event->type() != kMessagesQueuedEvent) {
        return;
    }
    {
        std::lock_guard lock(queueMutex_);
        // A message queued from now on posts a new wake-up, which a modal loop opened by a
        // hook below handles: it takes the messages after the ones still to drain here.
        wakePosted_ = false;
        draining_.insert(draining_.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }
    while (!draining_.empty()) {
        sensor::WindowMessage message = draining_.front();
        draining_.pop_front();
        handle(message);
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
