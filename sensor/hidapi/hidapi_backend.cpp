#include "hidapi_backend.h"

#include "periodic_change_notifier.h"

#include <chrono>
#include <hidapi.h>
#include <iostream>
#include <mutex>
#include <set>

#ifdef __linux__
#include "hidraw_sysfs.h"
#include "udev_change_notifier.h"
#endif

namespace sensor {

namespace {

constexpr std::chrono::milliseconds kEnumerationPeriod{400};

// Guards hidapi's global state and the count of started backends: hid_exit() runs only when
// the last one stops.
std::mutex hidapiGlobalMutex;
int startedBackends = 0;

// hidapi's error texts are wide strings; the layer speaks UTF-8.
std::string utf8Text(const wchar_t* text) {
    if (text == nullptr) {
        return "unknown error";
    }
    std::string utf8;
    for (; *text != L'\0'; ++text) {
        const auto code = static_cast<std::uint32_t>(*text);
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code >= 0xD800 && code < 0xE000) {
            utf8 += '?'; // a UTF-16 surrogate: not worth pairing in an error text
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(hid_device* device, std::string path) : device_(device), path_(std::move(path)) {}
    ~HidapiDevice() override { hid_close(device_); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    int read(std::span<std::uint8_t> buffer, int timeoutMilliseconds) override {
        return hid_read_timeout(device_, buffer.data(), buffer.size(), timeoutMilliseconds);
    }

    std::string error() override { return utf8Text(hid_error(device_)); }

    std::optional<std::vector<std::uint8_t>> reportDescriptor(std::string& error) override {
#ifdef __linux__
        // From sysfs: it works with every hidapi version and asks nothing of the device.
        return readHidrawReportDescriptor(path_, error);
#elif HID_API_VERSION >= HID_API_MAKE_VERSION(0, 14, 0)
        std::vector<std::uint8_t> descriptor(HID_API_MAX_REPORT_DESCRIPTOR_SIZE);
        const int size = hid_get_report_descriptor(device_, descriptor.data(), descriptor.size());
        if (size < 0) {
            error = utf8Text(hid_error(device_));
            return std::nullopt;
        }
        descriptor.resize(static_cast<std::size_t>(size));
        return descriptor;
#else
        error = "hidapi before 0.14 gives no report descriptor here";
        return std::nullopt;
#endif
    }

private:
    hid_device* const device_;
    [[maybe_unused]] const std::string path_; // read on Linux only
};

} // namespace

bool HidapiBackend::init(std::string& error) {
    std::lock_guard lock(hidapiGlobalMutex);
    if (startedBackends == 0 && hid_init() != 0) {
        error = utf8Text(hid_error(nullptr));
        return false;
    }
    ++startedBackends;
    return true;
}

void HidapiBackend::exit() {
    std::lock_guard lock(hidapiGlobalMutex);
    if (--startedBackends == 0 && hid_exit() != 0) {
        std::cerr << "fairezr: the HID library did not stop cleanly" << std::endl;
    }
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
            devices.push_back(
                {.path = info->path, .vendorId = info->vendor_id, .productId = info->product_id});
        }
    }
    hid_free_enumeration(list);
    return devices;
}

std::unique_ptr<HidDevice> HidapiBackend::open(const std::string& path, std::string& error) {
    std::lock_guard lock(hidapiGlobalMutex);
    hid_device* const device = hid_open_path(path.c_str());
    if (device == nullptr) {
        error = utf8Text(hid_error(nullptr));
        return nullptr;
    }
    return std::make_unique<HidapiDevice>(device, path);
}

bool HidapiBackend::readsStartWithReportId() const {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::unique_ptr<DeviceChangeNotifier> HidapiBackend::watchChanges() {
#ifdef __linux__
    std::string error;
    if (std::unique_ptr<DeviceChangeNotifier> monitor = UdevChangeNotifier::create(error)) {
        return monitor;
    }
    std::cerr << "fairezr: cannot watch the HID devices through udev (" << error
              << "); looking for changes every 400 ms instead" << std::endl;
#endif
    return std::make_unique<PeriodicChangeNotifier>(kEnumerationPeriod);
}

} // namespace sensor
