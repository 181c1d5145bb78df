#pragma once

#include "common/window_message.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

// The application window: a hidden window apart from the main window, the one whose handle
// goes to the HID access layer. Messages posted to it from any thread are handled in order
// on the user-interface thread, where the main-window hooks are asked first:
//  1. the message's result is set to 0;
//  2. the hooks are asked in the order installed;
//  3. the first that returns true ends the handling (the result stays 0);
//  4. when none does, the window's own handling runs: it knows no message of the HID layer,
//     so the result stays 0 there too.
// An exception raised by a hook is handed to the exception handler; the next message is
// handled as usual.
// Posted messages wait in one queue. The first message after a quiet moment wakes the window at
// once; while messages keep coming, the window takes all that are queued every
// kGatheringInterval, so that a sensor's thousands of reports a second wake the user-interface
// thread under a hundred times, and a report waits no longer than that: with the repaints'
// cap, a frame is on screen within the 16.7 ms of one frame of a 60 Hz screen.
// A modal box opened while a message is handled goes on handling the queue, in order.
class ApplicationWindow final : public QObject, public sensor::MessageTarget {
public:
    using Hook = std::function<bool(sensor::WindowMessage&)>;
    using HookId = std::list<Hook>::const_iterator;
    using ExceptionHandler = std::function<void(std::exception_ptr)>;

    static constexpr std::chrono::milliseconds kGatheringInterval{12};

    ApplicationWindow(const QString& title, ExceptionHandler exceptionHandler);

    const QString& title() const { return title_; }

    HookId hookMainWindow(Hook hook);
    void unhookMainWindow(HookId hook);

    // Thread-safe: queues the message for the user-interface thread.
    void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) override;

    // Handles now, in order, every message posted so far, as the window's next wake-up would;
    // on the user-interface thread. For tests that post and then look at once.
    void handleQueuedMessages() { takeQueued(); }

    // Handles a message at once, on the user-interface thread, and returns it with its result.
    sensor::WindowMessage sendMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam);

protected:
    void customEvent(QEvent* event) override;

private:
    // Handles every message queued, in order, then looks again after kGatheringInterval.
    void takeQueued();
    void handle(sensor::WindowMessage& message);

    QString title_;
    ExceptionHandler exceptionHandler_;
    std::list<Hook> hooks_;

    // Locking rule: queued_ and wakePosted_ are shared with the posting threads and only ever
    // touched under queueMutex_; draining_ belongs to the user-interface thread.
    std::mutex queueMutex_;
    std::vector<sensor::WindowMessage> queued_;
    bool wakePosted_ = false;
    // Taken from queued_, handled up to drained_ (a modal loop opened by a hook goes on with them).
    std::vector<sensor::WindowMessage> draining_;
    std::size_t drained_ = 0;
    QTimer gathering_;
};
