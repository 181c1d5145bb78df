/*
 * Connects the HID layer's backend interface to the Windows code. Listing and opening are passed
 * straight on, and init() and exit() succeed without doing anything, as no library has to be
 * started.
 */
#include "sensor/windows/windows_hid_backend.h"

#include "sensor/access/periodic_change_notifier.h"
#include "sensor/windows/windows_change_notifier.h"
#include "sensor/windows/windows_hid_device.h"
#include "sensor/windows/windows_hid_listing.h"

namespace sensor {

fairezr::Result<void> WindowsHidBackend::init() {
    return {};
}

fairezr::Result<void> WindowsHidBackend::exit() {
    return {};
}

std::vector<HidDeviceInfo> WindowsHidBackend::enumerate() {
    return listHidInterfaces();
}

OpenResult WindowsHidBackend::open(const std::string& path) {
    return WindowsHidDevice::open(path);
}

std::string WindowsHidBackend::accessDeniedAdvice() const {
    return {};
}

bool WindowsHidBackend::readsStartWithReportId() const {
    return true;
}

// The result of create() is handed on unchecked, failure included, since the choice of notifier is
// made in systemNotifierOrPeriodic.
std::unique_ptr<DeviceChangeNotifier> WindowsHidBackend::watchChanges(Diagnostics& diagnostics) {
    return systemNotifierOrPeriodic(WindowsChangeNotifier::create(diagnostics), "device notifications",
                                    diagnostics);
}

} // namespace sensor
