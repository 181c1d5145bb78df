#pragma once

#include "sensor/hid_access.h"
#include "sensor/window_message.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

namespace sensor {

// One HID event message as the window sees it.
struct HidEvent {
    std::uint32_t code = 0;
    DeviceHandle device = 0;
    bool operator==(const HidEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HidEvent& event) {
    return out << "{code " << event.code << ", device " << event.device << "}";
}

// Stands in for the application window: keeps what the layer posts, from whatever thread,
// and lets the test take the messages one at a time as the user-interface thread would.
class RecordingWindow : public MessageTarget {
public:
    // Long enough for a loaded machine under the sanitizers; a passing test never waits it out.
    static constexpr std::chrono::seconds kDeadline{20};

    void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) override {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            ADD_FAILURE() << "message posted after Disconnect returned: code " << wParam;
        }
        EXPECT_EQ(number, kHidEventMessage);
        pending_.push_back({number, wParam, lParam, 0});
        ++postedCount_;
        posted_.notify_all();
    }

    // The oldest message not yet taken, waiting for it up to the deadline.
    std::optional<WindowMessage> take() {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, kDeadline, [this] { return !pending_.empty(); })) {
            return std::nullopt;
        }
        const WindowMessage message = pending_.front();
        pending_.pop_front();
        return message;
    }

    // The next `count` events, in order; fails the test when they don't all come in time.
    std::vector<HidEvent> takeEvents(std::size_t count) {
        std::vector<HidEvent> events;
        while (events.size() < count) {
            const std::optional<WindowMessage> message = take();
            if (!message) {
                ADD_FAILURE() << "only " << events.size() << " of " << count << " events came";
                break;
            }
            events.push_back({message->wParam, message->lParam});
        }
        return events;
    }

    std::size_t postedCount() const {
        const std::lock_guard lock(mutex_);
        return postedCount_;
    }

    // From now on a posted message is a test failure.
    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<WindowMessage> pending_;
    std::size_t postedCount_ = 0;
    bool closed_ = false;
};

} // namespace sensor
