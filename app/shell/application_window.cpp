#include "app/shell/application_window.h"

#include <QCoreApplication>

namespace {

// Posted when the first message is queued after the last wake-up was taken.
const QEvent::Type kMessagesQueuedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

ApplicationWindow::ApplicationWindow(const QString& title, ExceptionHandler exceptionHandler)
    : title_(title), exceptionHandler_(std::move(exceptionHandler)) {
    setObjectName(title);
    gathering_.setSingleShot(true);
    gathering_.setTimerType(Qt::PreciseTimer);
    gathering_.setInterval(kGatheringInterval);
    connect(&gathering_, &QTimer::timeout, this, &ApplicationWindow::takeQueued);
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
    if (event->type() == kMessagesQueuedEvent) {
        takeQueued();
    }
}

void ApplicationWindow::takeQueued() {
    {
        std::lock_guard lock(queueMutex_);
        if (queued_.empty()) {
            // Quiet again: the next message posts a wake-up at once.
            wakePosted_ = false;
            return;
        }
        if (drained_ == draining_.size()) {
            // All handled: the queue's block becomes the one to drain, and the drained one is
            // queued into next, so that no message is copied and no block freed.
            draining_.clear();
            drained_ = 0;
            draining_.swap(queued_);
        } else {
            draining_.insert(draining_.end(), queued_.begin(), queued_.end());
            queued_.clear();
        }
    }
    // Started before the messages are handled, so that a modal loop opened by a hook below
    // takes the messages queued meanwhile, after the ones still to drain here.
    gathering_.start();
    while (drained_ < draining_.size()) {
        sensor::WindowMessage message = draining_[drained_++];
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
