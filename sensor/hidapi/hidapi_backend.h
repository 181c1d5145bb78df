#pragma once

#include "sensor/hidapi/hid_backend.h"

namespace sensor {

// The real HID library: hidapi. The calls that touch hidapi's global state (start, stop,
// enumeration, opening, and the global error text they leave) are serialised across every
// instance; reads and closes work on their own device. On Linux the layer lists the hidraw
// nodes from sysfs and reads them itself (HidrawDevice): there hidapi is only started and
// stopped.
// Changes are watched through a udev monitor on Linux and the system's device notifications
// on Windows; elsewhere, or when those cannot be had, by re-enumerating every 400 ms.
class HidapiBackend final : public HidBackend {
public:
    bool init(std::string& error) override;
    bool exit() override;
    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path, OpenError& error) override;
    bool readsStartWithReportId() const override;
    std::unique_ptr<DeviceChangeNotifier> watchChanges(Diagnostics& diagnostics) override;
};

} // namespace sensor
