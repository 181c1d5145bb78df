#include "sensor/access/system_hid_backend.h"

#include "sensor/access/periodic_change_notifier.h"
#include "sensor/hidapi/hidapi_backend.h"
#include "sensor/windows/windows_change_notifier.h"

namespace sensor {

// hidapi's Windows backend gives every report with its report ID first, 0 for a device whose
// reports carry none; the devices are watched through the system's device notifications.
std::unique_ptr<HidBackend> systemHidBackend() {
    return std::make_unique<HidapiBackend>(true, [](Diagnostics& diagnostics) {
        return systemNotifierOrPeriodic(WindowsChangeNotifier::create(diagnostics), "device notifications",
                                        diagnostics);
    });
}

} // namespace sensor
