/*
 * Joins the backend interface to the hidraw code of this folder and keeps no state of its own.
 * Listing reads sysfs, opening goes to HidrawDevice, and changes come from udev or, failing that,
 * from periodic wake-ups.
 */
#include "sensor/linux/hidraw_backend.h"

#include "sensor/access/periodic_change_notifier.h"
#include "sensor/linux/hidraw_device.h"
#include "sensor/linux/hidraw_sysfs.h"
#include "sensor/linux/udev_change_notifier.h"

namespace sensor {

// No library or global state stands behind this backend, so init() and exit() need not be paired
// or counted.
fairezr::Result<void> HidrawBackend::init() {
    return {};
}

fairezr::Result<void> HidrawBackend::exit() {
    return {};
}

std::vector<HidDeviceInfo> HidrawBackend::enumerate() {
    return listHidrawNodes();
}

OpenResult HidrawBackend::open(const std::string& path) {
    return HidrawDevice::open(path);
}

// Without the rule the hidraw node belongs to root alone.
std::string HidrawBackend::accessDeniedAdvice() const {
    return "the udev rule 69-fairezr-sensor.rules gives the logged-in user access to the sensor:"
           " install it in /etc/udev/rules.d/ and plug the sensor in again";
}

bool HidrawBackend::readsStartWithReportId() const {
    return false;
}

std::unique_ptr<DeviceChangeNotifier> HidrawBackend::watchChanges(Diagnostics& diagnostics) {
    return systemNotifierOrPeriodic(UdevChangeNotifier::create(diagnostics), "udev", diagnostics);
}

} // namespace sensor
