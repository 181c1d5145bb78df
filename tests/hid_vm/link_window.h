#pragma once

#include "sensor/counter_decoder.h"
#include "sensor/device_event_hook.h"
#include "sensor/hid_access.h"
#include "tests/support/recording_target.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hid_vm {

// The main window's side of the link without its widgets: the hook and the counter decoder on
// the layer, handling the queue's messages one at a time as the application window does, and
// keeping what the window would show (the link status and DIST) and what it was told.
class LinkWindow {
public:
    LinkWindow(test_support::RecordingTarget& queue, sensor::HidAccess& hid)
        : queue_(queue), hook_(hid, decoder_) {}

    // Handles messages until `shows` holds or `timeout` has passed; whether it holds.
    bool handleUntil(const std::function<bool(const LinkWindow&)>& shows, std::chrono::milliseconds timeout);

    std::optional<sensor::LinkStatus> status() const { return status_; }
    std::optional<std::int32_t> liveDistance() const { return liveDistance_; }
    const sensor::DigitRegisters& lastFrame() const { return decoder_.lastFrame(); }
    // Every link status shown, in order.
    const std::vector<sensor::LinkStatus>& statusesShown() const { return statusesShown_; }
    // How many events with this code were handled.
    std::size_t handled(std::uint32_t eventCode) const;
    // The events handled but the input reports, in order.
    const std::vector<test_support::HidEvent>& events() const { return events_; }
    // Whether the events after the first `from` hold an event with this code, and a device list
    // change after it.
    bool listChangedAfter(std::size_t from, std::uint32_t eventCode) const;

    // What it shows and the events it handled, for a failure's message.
    std::string describe() const;

    bool showsReading(std::int32_t distance) const {
        return status_ == sensor::LinkStatus::Connected && liveDistance_ == distance;
    }

private:
    void handle(const sensor::WindowMessage& message);

    test_support::RecordingTarget& queue_;
    sensor::CounterDecoder decoder_;
    sensor::DeviceEventHook hook_;
    std::optional<sensor::LinkStatus> status_;
    std::optional<std::int32_t> liveDistance_;
    std::vector<sensor::LinkStatus> statusesShown_;
    std::map<std::uint32_t, std::size_t> handled_;
    std::vector<test_support::HidEvent> events_;
};

} // namespace hid_vm
