#pragma once

#include "common/window_message.h"
#include "sensor/hid_access.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

namespace test_support {

// One HID event message, as the window gets it.
struct HidEvent {
    std::uint32_t code = 0;
    sensor::DeviceHandle device = 0;
    bool operator==(const HidEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HidEvent& event);

inline HidEvent plugged(sensor::DeviceHandle device) {
    return {sensor::kDevicePlugged, device};
}
inline HidEvent unplugged(sensor::DeviceHandle device) {
    return {sensor::kDeviceUnplugged, device};
}
inline HidEvent listChanged() {
    return {sensor::kDeviceListChanged, 0};
}
inline HidEvent reportReady(sensor::DeviceHandle device) {
    return {sensor::kInputReportReady, device};
}

// The application window of the tests: keeps what a HID access layer posts, from any thread,
// in the order posted. A test either looks at the messages kept (events(), waitForEvent()) or
// takes them one at a time, as the user-interface thread would (next(), takeEvents()); a
// message taken is no longer kept. Every message must be the HID event message; one posted
// after close() fails the test.
class RecordingTarget final : public sensor::MessageTarget {
public:
    // Long enough for a loaded machine under the sanitizers; a passing test never waits it out.
    static constexpr std::chrono::seconds kDeadline{20};

    void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) override;

    // The events kept, oldest first.
    std::vector<HidEvent> events() const;
    // Waits up to `timeout` until at least `count` events are kept, and returns all of them.
    std::vector<HidEvent> waitForEvents(std::size_t count,
                                        std::chrono::milliseconds timeout = kDeadline) const;
    // Waits up to `timeout` for `event` among the kept events after the first `from`; true
    // when it came.
    bool waitForEvent(const HidEvent& event, std::size_t from = 0,
                      std::chrono::milliseconds timeout = kDeadline) const;

    // The oldest message kept, taken, waiting up to `timeout` for one to come.
    std::optional<sensor::WindowMessage> next(std::chrono::milliseconds timeout = kDeadline);
    // The next `count` events, taken in order; fails the test when they don't all come in time.
    std::vector<HidEvent> takeEvents(std::size_t count);

    // How many messages were posted in all, taken or not.
    std::size_t postedCount() const;
    // Waits up to `timeout` until at least `count` events with this code were posted in all,
    // taken or not; false when the deadline passes first.
    bool waitPosted(std::uint32_t eventCode, std::size_t count,
                    std::chrono::milliseconds timeout = kDeadline) const;

    // From now on an event with this code is held in postMessage(), as though the thread
    // posting it were slow, until release(); it is kept once released.
    void hold(std::uint32_t eventCode);
    // Waits up to `timeout` until a poster is held; false when the deadline passes first.
    bool waitHeld(std::chrono::milliseconds timeout = kDeadline) const;
    void release();

    // From now on a posted message is a test failure.
    void close();

private:
    // Guards everything below.
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_; // a message kept or held, or a hold released
    std::deque<sensor::WindowMessage> kept_;
    std::map<std::uint32_t, std::size_t> postedByEventCode_;
    std::size_t postedCount_ = 0;
    std::optional<std::uint32_t> held_; // the event code to hold
    int holding_ = 0;                   // posters waiting in postMessage()
    bool closed_ = false;
};

} // namespace test_support
