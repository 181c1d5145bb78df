#pragma once

#include "sensor/access/hid_backend.h"

namespace sensor {

// Linux's HID devices through the kernel's hidraw nodes, with no HID library: the nodes are
// listed from sysfs (hidraw_sysfs.h), read directly (HidrawDevice) and watched through udev
// (UdevChangeNotifier), or every 400 ms where udev cannot be had. Nothing needs starting.
class HidrawBackend final : public HidBackend {
public:
    fairezr::Result<void> init() override;
    fairezr::Result<void> exit() override;
    std::vector<HidDeviceInfo> enumerate() override;
    OpenResult open(const std::string& path) override;
    // The udev rule that the Debian package installs.
    std::string accessDeniedAdvice() const override;
    // hidraw starts only numbered reports with their ID.
    bool readsStartWithReportId() const override;
    std::unique_ptr<DeviceChangeNotifier> watchChanges(Diagnostics& diagnostics) override;
};

} // namespace sensor
