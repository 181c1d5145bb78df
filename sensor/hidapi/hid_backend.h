#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sensor {

// One attached HID device as an enumeration lists it. The path names the device instance:
// a device that is pulled out and plugged in again is a new instance.
struct HidDeviceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// An open HID device; destroying it closes the device. One thread at a time uses it.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // Waits up to `timeoutMilliseconds` for one input report and copies at most
    // buffer.size() bytes of it. Returns the number of bytes copied, 0 when no report came
    // in time, -1 when the device failed or is gone (error() says why).
    virtual int read(std::span<std::uint8_t> buffer, int timeoutMilliseconds) = 0;

    // The text of the last read failure.
    virtual std::string error() = 0;

    // The device's HID report descriptor, or nothing with the reason in `error`.
    virtual std::optional<std::vector<std::uint8_t>> reportDescriptor(std::string& error) = 0;
};

// Wakes the watcher of the attached devices when they may have changed.
class DeviceChangeNotifier {
public:
    virtual ~DeviceChangeNotifier() = default;

    // Blocks until the attached devices may have changed (true) or stop() was called (false).
    virtual bool waitForChange() = 0;

    // Makes the waiting call and every later waitForChange() return false; any thread.
    virtual void stop() = 0;
};

// The HID library under the access layer. Every function may be called from any thread;
// an implementation serialises what its library needs serialised.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Starts the library; false, with the reason in `error`, when it cannot. Each successful
    // init() is matched by one exit().
    virtual bool init(std::string& error) = 0;
    virtual void exit() = 0;

    // The HID devices attached now.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // Opens the device at `path`, or returns nothing with the reason in `error`.
    virtual std::unique_ptr<HidDevice> open(const std::string& path, std::string& error) = 0;

    // True where reads give the report ID first even for devices whose reports carry none
    // (as 0); false where only numbered reports start with their ID.
    virtual bool readsStartWithReportId() const = 0;

    // Starts watching: every change from now on wakes the notifier. Never null.
    virtual std::unique_ptr<DeviceChangeNotifier> watchChanges() = 0;
};

} // namespace sensor
