#pragma once

#include "hid_backend.h"

namespace sensor {

// The real HID library: hidapi (its hidraw backend on Linux). The calls that touch hidapi's
// global state (start, stop, enumeration, opening, and the global error text they leave)
// are serialised across every instance; reads and closes work on their own device.
// Changes are watched through a udev monitor on Linux, by re-enumerating every 400 ms
// elsewhere.
class HidapiBackend final : public HidBackend {
public:
    bool init(std::string& error) override;
    void exit() override;
    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path, std::string& error) override;
    bool readsStartWithReportId() const override;
    std::unique_ptr<DeviceChangeNotifier> watchChanges() override;
};

} // namespace sensor
