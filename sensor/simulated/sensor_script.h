#pragma once

#include <chrono>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sensor {

// A script for the simulated sensor: one event per line, played in order from Connect on.
//
//   # a comment, up to the end of the line; blank lines are skipped
//   plug                 the wheel sensor (04D8:0000) is plugged in: a device plugged event
//   plug 04D8:003F       another device, by its vendor and product ID (hexadecimal, 1-4 digits)
//   unplug               the sensor is pulled out: a device unplugged event
//   unplug 04D8:003F     another device is pulled out
//   list-changed         a device list changed event
//   bytes 0x10 0x21 4    raw data bytes of the sensor, one input report each (0x.. hex or decimal, 0-255)
//   frame 412            the sensor's frame for the count 412 (0-99999): five digit bytes, then 0xF0
//   wait-read            waits until read notification is on for the plugged sensor
//   pause 250            waits that many milliseconds (0-3600000)
//
// Words are separated by spaces or tabs; a CR at the end of a line is ignored. Plugging a device
// that is attached, or pulling out one that is not, changes nothing and posts nothing. The
// sensor's bytes are sent only while it is plugged and read notification is on for it (a device
// that is not read sends nothing); otherwise they are lost, so a script that needs them read
// waits with wait-read first. After the last line everything stays as the script left it.

// A device's USB IDs.
struct UsbIds {
    std::uint32_t vendor = 0;
    std::uint32_t product = 0;
    bool operator==(const UsbIds&) const = default;
};

namespace script {

struct Plug {
    UsbIds device;
    bool operator==(const Plug&) const = default;
};
struct Unplug {
    UsbIds device;
    bool operator==(const Unplug&) const = default;
};
struct ListChanged {
    bool operator==(const ListChanged&) const = default;
};
// `frame` lines become the frame's bytes.
struct SendBytes {
    std::vector<std::uint8_t> bytes;
    bool operator==(const SendBytes&) const = default;
};
struct WaitRead {
    bool operator==(const WaitRead&) const = default;
};
struct Pause {
    std::chrono::milliseconds duration;
    bool operator==(const Pause&) const = default;
};

} // namespace script

using ScriptStep = std::variant<script::Plug, script::Unplug, script::ListChanged, script::SendBytes,
                                script::WaitRead, script::Pause>;

struct ScriptError {
    int line = 0; // counted from 1
    std::string message;
    bool operator==(const ScriptError&) const = default;
};

struct SensorScript {
    std::vector<ScriptStep> steps;    // every step before the first malformed line
    std::optional<ScriptError> error; // the first malformed line; nothing after it is read
};

// Reads lines until the end of `text`, its first malformed line or a read failure (which the
// caller sees in text.bad()).
SensorScript parseSensorScript(std::istream& text);

} // namespace sensor
