#pragma once

#include "sensor/access/hid_backend.h"

#include <functional>

namespace sensor {

// The HID devices as hidapi lists, opens and reads them, on the systems where the layer uses
// hidapi (Windows). The calls that touch hidapi's global state (start, stop, enumeration,
// opening, and the global error text they leave) are serialised across every instance; reads
// and closes work on their own device. hidapi does not watch the devices: the platform's
// folder gives the notifier.
class HidapiBackend final : public HidBackend {
public:
    // Makes the notifier that watchChanges() returns; never null.
    using Watcher = std::function<std::unique_ptr<DeviceChangeNotifier>(Diagnostics&)>;

    // `readsStartWithReportId` as hidapi's backend on this platform reads: Windows gives every
    // report with its ID first, 0 for a device whose reports carry none.
    HidapiBackend(bool readsStartWithReportId, Watcher watcher);

    fairezr::Result<void> init() override;
    fairezr::Result<void> exit() override;
    std::vector<HidDeviceInfo> enumerate() override;
    // hidapi keeps the system's error code to itself: a failure is never AccessDenied.
    OpenResult open(const std::string& path) override;
    std::string accessDeniedAdvice() const override;
    bool readsStartWithReportId() const override;
    std::unique_ptr<DeviceChangeNotifier> watchChanges(Diagnostics& diagnostics) override;

private:
    const bool readsStartWithReportId_;
    const Watcher watcher_;
};

} // namespace sensor
