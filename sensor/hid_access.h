#pragma once

#include "common/result.h"
#include "common/window_message.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace sensor {

// The HID event message, posted to the window given to Connect():
// wParam is the event code, lParam the device handle.
inline constexpr std::uint32_t kHidEventMessage = 0x8000 + 200;

enum HidEventCode : std::uint32_t {
    kDevicePlugged = 1,   // lParam: the device that came
    kDeviceUnplugged = 2, // lParam: the device that went
    // The attached devices changed, or whether a device whose reading is on is being read.
    kDeviceListChanged = 3, // lParam: not used
    kInputReportReady = 4,  // lParam: the device that has a report pending
};

// The wheel sensor's USB IDs.
inline constexpr std::uint32_t kSensorVendorId = 0x04D8;
inline constexpr std::uint32_t kSensorProductId = 0x0000;

// Opaque, non-zero for a device the layer issued; 0 is never a device.
using DeviceHandle = std::uint32_t;

// Why a device whose read notification is on is not being read.
enum class NotRead {
    NoDevice,     // the handle is 0, was never issued, or its device is gone
    AccessDenied, // the user may not open the device
    Failing,      // it cannot be opened or its reads keep failing, for another reason
};

// Done when the device is in the asked state: read, or no longer read.
using ReadNotifyResult = fairezr::Result<void, NotRead>;

// Room for the longest input report a read may deliver: the report ID, then the data.
inline constexpr std::size_t kMaxInputReportSize = 1 + 64;

// The HID access layer: watches the attached HID devices, tells one window about them
// through the HID event message, and reads input reports.
//
// Every function is called on the user-interface thread. Implementations post their
// messages through MessageTarget, which is thread-safe; nothing else crosses threads.
// A handle of 0 or one never issued is harmless everywhere: IDs read as 0, reads do nothing and
// return false, notifications fail as NotRead::NoDevice.
class HidAccess {
public:
    virtual ~HidAccess() = default;

    // From now on, device events go to `window`. The devices already attached are
    // reported as plugged, then one device list changed follows.
    virtual void Connect(MessageTarget* window) = 0;

    // Stops every background thread and closes every device; no message is posted after it.
    virtual void Disconnect() = 0;

    // The handle of an attached device whose IDs are exactly these, or 0 when none is.
    virtual DeviceHandle GetHandle(std::uint32_t vendorId, std::uint32_t productId) = 0;

    // The device's USB IDs; still answered while the device's removal is being reported.
    virtual std::uint32_t GetVendorID(DeviceHandle device) = 0;
    virtual std::uint32_t GetProductID(DeviceHandle device) = 0;

    // Moves the oldest pending input report of the device into `buffer`: byte 0 the report
    // ID (0 for a device whose reports carry none), the data from byte 1. Never writes past
    // the buffer. Returns false, leaving the buffer as it is, when nothing is pending.
    virtual bool Read(DeviceHandle device, std::span<std::uint8_t> buffer) = 0;

    // On: opens the device (once) and posts one input report ready event per report it
    // sends; done when the device is read now, else why not. A device that could not be
    // opened, or whose reading failed, is tried again; whenever it comes to be read or stops
    // being read while it stays attached, a device list changed event follows, at which the
    // window asks again. Off: stops reading it.
    virtual ReadNotifyResult SetReadNotify(DeviceHandle device, bool notify) = 0;
};

} // namespace sensor
