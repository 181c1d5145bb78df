#pragma once

#include "sensor/access/hid_backend.h"

namespace sensor {

// Windows' HID devices through the system's own calls, with no HID library: the interfaces are
// listed through the setup API (windows_hid_listing.h), read with overlapped reads
// (WindowsHidDevice) and watched through the device notifications (WindowsChangeNotifier), or
// every 400 ms where those cannot be had. Nothing needs starting.
//
// hidapi's Windows backend (0.13) would list nothing under Wine, where the build is tested: it
// lists through the configuration manager, which Wine lacks. Its read drops the report ID 0
// that Windows puts before the data of a device whose reports carry none, and keeps the ID of
// the others, while it gives no report descriptor to tell the two apart; it can be woken only
// by a report or its time-out; and it does not tell a device pulled out from a failed read.
class WindowsHidBackend final : public HidBackend {
public:
    fairezr::Result<void> init() override;
    fairezr::Result<void> exit() override;
    std::vector<HidDeviceInfo> enumerate() override;
    OpenResult open(const std::string& path) override;
    // Windows' HID driver lets every user read a device that is not a keyboard or a mouse.
    std::string accessDeniedAdvice() const override;
    // Windows starts every report with its ID, 0 where the reports carry none.
    bool readsStartWithReportId() const override;
    std::unique_ptr<DeviceChangeNotifier> watchChanges(Diagnostics& diagnostics) override;
};

} // namespace sensor
