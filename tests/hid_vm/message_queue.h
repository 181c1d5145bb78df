#pragma once

#include "sensor/window_message.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace hid_vm {

// The application window of the guest test: keeps the messages that the HID layer posts,
// from any thread, for the test's thread to take in the order they were posted.
class MessageQueue final : public sensor::MessageTarget {
public:
    void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) override;

    // The oldest message not taken yet, waiting up to `timeout` for one to come.
    std::optional<sensor::WindowMessage> next(std::chrono::milliseconds timeout);

    // Waits until at least `count` HID event messages with this event code were posted in
    // all, taken or not; false when the deadline passes first. Any thread.
    bool waitPosted(std::uint32_t eventCode, std::size_t count, std::chrono::milliseconds timeout);

    // How many messages were posted in all, taken or not.
    std::size_t postedCount();

    // The next HID event message with this event code is held in postMessage(), as though the
    // thread posting it were slow, until release(); it is queued then.
    void holdNext(std::uint32_t eventCode);
    // Waits until a poster is held; false when the deadline passes first.
    bool waitHeld(std::chrono::milliseconds timeout);
    void release();

private:
    // Guards everything below.
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<sensor::WindowMessage> pending_;
    std::map<std::uint32_t, std::size_t> postedByEventCode_;
    std::size_t postedCount_ = 0;
    std::optional<std::uint32_t> held_; // the event code to hold
    bool holding_ = false;              // a poster waits
};

} // namespace hid_vm
