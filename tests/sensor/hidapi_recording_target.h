#pragma once

#include "sensor/hid_access.h"
#include "sensor/window_message.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <vector>

namespace sensor::testing {

// One HID event message, as the window gets it.
struct HidEvent {
    std::uint32_t code = 0;
    DeviceHandle device = 0;
    bool operator==(const HidEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HidEvent& event) {
    return out << "{code " << event.code << ", device " << event.device << "}";
}

inline HidEvent plugged(DeviceHandle device) {
    return {kDevicePlugged, device};
}
inline HidEvent unplugged(DeviceHandle device) {
    return {kDeviceUnplugged, device};
}
inline HidEvent listChanged() {
    return {kDeviceListChanged, 0};
}
inline HidEvent reportReady(DeviceHandle device) {
    return {kInputReportReady, device};
}

// The application window of the tests: records what is posted to it, from any thread, as HID
// events; a message of any other number is recorded as code 0 with its number as the device.
class RecordingTarget final : public MessageTarget {
public:
    static constexpr std::chrono::seconds kDeadline{20};

    void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) override {
        std::unique_lock lock(mutex_);
        if (holding_ && number == kHidEventMessage && wParam == kInputReportReady) {
            ++held_;
            posted_.notify_all();
            posted_.wait(lock, [this] { return !holding_; });
            --held_;
        }
        events_.push_back(number == kHidEventMessage ? HidEvent{wParam, lParam} : HidEvent{0, number});
        posted_.notify_all();
    }

    std::vector<HidEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Waits up to kDeadline until at least `count` events came, and returns all of them.
    std::vector<HidEvent> waitForEvents(std::size_t count) const {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, kDeadline, [&] { return events_.size() >= count; });
        return events_;
    }

    // Waits up to kDeadline for `event` to come after the first `from` events; true when it did.
    bool waitForEvent(const HidEvent& event, std::size_t from = 0) const {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, kDeadline, [&] {
            for (std::size_t i = from; i < events_.size(); ++i) {
                if (events_[i] == event) {
                    return true;
                }
            }
            return false;
        });
    }

    // From now on an input report ready event is held in postMessage() until release(), as
    // though the reader posting it were slow; it is recorded once released.
    void holdReportEvents() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }

    // Waits up to kDeadline until a poster is held; true when one is.
    bool waitUntilHolding() const {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, kDeadline, [this] { return held_ > 0; });
    }

    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        posted_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;
    std::vector<HidEvent> events_;
    bool holding_ = false;
    int held_ = 0;
};

} // namespace sensor::testing
