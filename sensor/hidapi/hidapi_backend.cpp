#include "sensor/hidapi/hidapi_backend.h"

#include "sensor/hidapi/hidapi_device.h"
#include "sensor/hidapi/hidapi_error_text.h"

#include <hidapi.h>
#include <mutex>
#include <set>
#include <utility>

namespace sensor {

namespace {

// Guards hidapi's global state and the count of started backends: hid_exit() runs only when
// the last one stops.
std::mutex hidapiGlobalMutex;
int startedBackends = 0;

} // namespace

HidapiBackend::HidapiBackend(bool readsStartWithReportId, Watcher watcher)
    : readsStartWithReportId_(readsStartWithReportId), watcher_(std::move(watcher)) {}

fairezr::Result<void> HidapiBackend::init() {
    std::lock_guard lock(hidapiGlobalMutex);
    if (startedBackends == 0 && hid_init() != 0) {
        return fairezr::Failure<>{hidapiErrorText(nullptr)};
    }
    ++startedBackends;
    return {};
}

// hid_exit() gives no reason.
fairezr::Result<void> HidapiBackend::exit() {
    std::lock_guard lock(hidapiGlobalMutex);
    if (--startedBackends == 0 && hid_exit() != 0) {
        return fairezr::Failure<>{};
    }
    return {};
}

// A null list means no device or a failed enumeration, which hidapi does not tell apart.
// One device can be listed once per top-level collection, with the same path.
std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    std::vector<HidDeviceInfo> devices;
    std::set<std::string> paths;
    std::lock_guard lock(hidapiGlobalMutex);
    hid_device_info* const list = hid_enumerate(0, 0);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        if (info->path != nullptr && paths.insert(info->path).second) {
            devices.push_back({.path = info->path,
                               .instance = {},
                               .vendorId = info->vendor_id,
                               .productId = info->product_id});
        }
    }
    hid_free_enumeration(list);
    return devices;
}

OpenResult HidapiBackend::open(const std::string& path) {
    std::lock_guard lock(hidapiGlobalMutex);
    hid_device* const device = hid_open_path(path.c_str());
    if (device == nullptr) {
        return fairezr::Failure<OpenFailure>{OpenFailure::Failed, hidapiErrorText(nullptr)};
    }
    return OpenResult(std::make_unique<HidapiDevice>(device));
}

std::string HidapiBackend::accessDeniedAdvice() const {
    return {};
}

bool HidapiBackend::readsStartWithReportId() const {
    return readsStartWithReportId_;
}

std::unique_ptr<DeviceChangeNotifier> HidapiBackend::watchChanges(Diagnostics& diagnostics) {
    return watcher_(diagnostics);
}

} // namespace sensor
