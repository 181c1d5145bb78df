#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

// Why a device could not be opened; the reason is the system's own text.
enum class OpenFailure {
    Failed,
    AccessDenied, // the user may not open it (EACCES, EPERM)
    Gone,         // it is no longer there: an ordinary unplug, which is nobody's fault
};

// A report that a read copied: its size, whether the read waited for it (none was waiting
// when the read began), and whether it was the last one waiting (no other had come when it was
// read; false where the system does not tell).
struct ReceivedReport {
    std::size_t size = 0;
    bool waited = false;
    bool emptied = false;
};

// Why a read copied no report.
enum class NoReport {
    Interrupted, // interrupt() was called
    Gone,        // the device is no longer attached: no read will work again
    Failed,      // the reason says why; a later read may work
};

using ReadResult = fairezr::Result<ReceivedReport, NoReport>;

inline ReadResult noReport(NoReport kind, std::string reason = {}) {
    return fairezr::Failure<NoReport>{kind, std::move(reason)};
}

// An open HID device; destroying it closes the device. One thread reads it; interrupt() may
// come from any other.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // Waits, without waking up meanwhile where the platform allows it, until an input report
    // comes, the device fails or interrupt() is called; copies at most buffer.size() bytes of
    // the report.
    virtual ReadResult read(std::span<std::uint8_t> buffer) = 0;

    // Ends the read in progress, and makes every later one end at once, as Interrupted.
    virtual void interrupt() = 0;

    // The device's HID report descriptor, or the reason it is not known.
    virtual fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() = 0;
};

using OpenResult = fairezr::Result<std::unique_ptr<HidDevice>, OpenFailure>;

// Wakes the watcher of the attached devices when they may have changed.
class DeviceChangeNotifier {
public:
    virtual ~DeviceChangeNotifier() = default;

    // Blocks until the attached devices, or what the user may do with them, may have changed
    // (true), or stop() was called (false).
    virtual bool waitForChange() = 0;

    // Makes the waiting call and every later waitForChange() return false; any thread.
    virtual void stop() = 0;

    // Makes the waiting call, or the next one, return true at once, and again a moment later
    // where the system's events can come before the devices' list shows the change; any thread.
    // For what the layer learns before the system tells it, as a reader whose node hung up.
    virtual void lookAgain() = 0;
};

// The system's HID devices under the access layer, one implementation per platform. Every
// function may be called from any thread; an implementation serialises what its system needs
// serialised.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Starts what the backend needs (a HID library), or fails with the reason. Each successful
    // init() is matched by one exit(), which fails when it did not stop cleanly.
    virtual fairezr::Result<void> init() = 0;
    virtual fairezr::Result<void> exit() = 0;

    // The HID devices attached now.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // Opens the device at `path` for reading.
    virtual OpenResult open(const std::string& path) = 0;

    // What the user can do about a device they may not open (OpenFailure::AccessDenied), to
    // end the line that tells of it; empty where the system offers nothing.
    virtual std::string accessDeniedAdvice() const = 0;

    // True where reads give the report ID first even for devices whose reports carry none
    // (as 0); false where only numbered reports start with their ID.
    virtual bool readsStartWithReportId() const = 0;

    // Starts watching: every change from now on wakes the notifier. Never null. What goes
    // wrong with watching is told to `diagnostics`, which outlives the notifier.
    virtual std::unique_ptr<DeviceChangeNotifier> watchChanges(Diagnostics& diagnostics) = 0;
};

} // namespace sensor
