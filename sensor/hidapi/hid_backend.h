#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sensor {

class Diagnostics;

// One attached HID device as an enumeration lists it. A device that is pulled out and plugged
// in again is a new instance, even when it comes back at the same path.
struct HidDeviceInfo {
    std::string path;
    // Tells this instance apart from an earlier one at the same path; empty where the path
    // alone does.
    std::string instance;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// Why a device could not be opened.
struct OpenError {
    std::string reason;        // the system's own text
    bool accessDenied = false; // the user may not open it (EACCES, EPERM)
};

// An open HID device; destroying it closes the device. One thread reads it; interrupt() may
// come from any other.
class HidDevice {
public:
    enum class ReadStatus {
        Report,      // `size` bytes of one input report were copied
        Interrupted, // interrupt() was called
        Gone,        // the device is no longer attached: no read will work again
        Failed,      // `error` says why; a later read may work
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::Failed;
        std::size_t size = 0;
        std::string error;
        // A report: none was waiting when the read began, and the read waited for it.
        bool waited = false;

        static ReadResult report(std::size_t size, bool waited) {
            return {ReadStatus::Report, size, {}, waited};
        }
        static ReadResult interrupted() { return {ReadStatus::Interrupted, 0, {}}; }
        static ReadResult gone() { return {ReadStatus::Gone, 0, {}}; }
        static ReadResult failed(std::string error) { return {ReadStatus::Failed, 0, std::move(error)}; }
    };

    virtual ~HidDevice() = default;

    // Waits, without waking up meanwhile where the platform allows it, until an input report
    // comes, the device fails or interrupt() is called; copies at most buffer.size() bytes of
    // the report.
    virtual ReadResult read(std::span<std::uint8_t> buffer) = 0;

    // Ends the read in progress, and makes every later one end at once, as Interrupted.
    virtual void interrupt() = 0;

    // The device's HID report descriptor, or nothing with the reason in `error`.
    virtual std::optional<std::vector<std::uint8_t>> reportDescriptor(std::string& error) = 0;
};

// Wakes the watcher of the attached devices when they may have changed.
class DeviceChangeNotifier {
public:
    virtual ~DeviceChangeNotifier() = default;

    // Blocks until the attached devices, or what the user may do with them, may have changed
    // (true), or stop() was called (false).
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
    // init() is matched by one exit(), which is false when the library did not stop cleanly.
    virtual bool init(std::string& error) = 0;
    virtual bool exit() = 0;

    // The HID devices attached now.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // Opens the device at `path` for reading, or returns nothing with the reason in `error`.
    virtual std::unique_ptr<HidDevice> open(const std::string& path, OpenError& error) = 0;

    // True where reads give the report ID first even for devices whose reports carry none
    // (as 0); false where only numbered reports start with their ID.
    virtual bool readsStartWithReportId() const = 0;

    // Starts watching: every change from now on wakes the notifier. Never null. What goes
    // wrong with watching is told to `diagnostics`, which outlives the notifier.
    virtual std::unique_ptr<DeviceChangeNotifier> watchChanges(Diagnostics& diagnostics) = 0;
};

} // namespace sensor
