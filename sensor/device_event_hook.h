#pragma once

#include "sensor/counter_decoder.h"
#include "sensor/hid_access.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sensor {

// What the operator sees of the link to the sensor.
enum class LinkStatus {
    Initial,      // at start, before any event of the sensor
    Connected,    // the sensor is plugged in (and, once the layer said so, read)
    Disconnected, // the sensor was pulled out
    NoAccess,     // the sensor is plugged in, but the user may not open it
    Unreadable,   // the sensor is plugged in, but cannot be opened or read
};

// The main window's hook on the application window, without the widgets: it takes the
// HID event message, keeps the link status, opens the sensor at a device list change and
// decodes each of its input reports. The window shows what handle() reports.
//
// With several sensors attached, the one read is the one that GetHandle() gives at a device
// list change. The link status speaks of that sensor alone, and only its reports are decoded:
// another sensor's plug or unplug changes nothing, and when the sensor read is pulled out and
// another takes over, the operator sees its unplug and then the other's plug.
class DeviceEventHook {
public:
    struct Outcome {
        bool consumed = false;                    // the hook's answer: true ends the message's handling
        std::optional<LinkStatus> linkStatus;     // set when the link status is to be shown (again)
        std::optional<std::int32_t> liveDistance; // set at an end-of-frame byte of the sensor
    };

    DeviceEventHook(HidAccess& hid, CounterDecoder& decoder) : hid_(hid), decoder_(decoder) {}

    // Handles one message that reached the application window; never writes its result.
    Outcome handle(const WindowMessage& message);

    DeviceHandle currentDeviceHandle() const { return currentDevice_; }

private:
    bool isSensor(DeviceHandle device);
    std::optional<LinkStatus> readTheSensor();

    HidAccess& hid_;
    CounterDecoder& decoder_;
    DeviceHandle currentDevice_ = 0;
    // The sensor that the link status speaks of: the one read, or the one that cannot be read;
    // 0 before the first device list change and once it is pulled out.
    DeviceHandle linkSensor_ = 0;
    // Byte 0 the report ID, byte 1 the data byte that is decoded; sized for the longest report.
    std::array<std::uint8_t, kMaxInputReportSize> inputReport_{};
};

} // namespace sensor
