#include "sensor/hidapi/hidapi_backend.h"

#include "sensor/hidapi/diagnostics.h"
#include "sensor/hidapi/periodic_change_notifier.h"

#include <atomic>
#include <chrono>
#include <hidapi.h>
#include <mutex>
#include <set>

#ifdef __linux__
#include "sensor/hidapi/hidraw_device.h"
#include "sensor/hidapi/hidraw_sysfs.h"
#include "sensor/hidapi/udev_change_notifier.h"
#endif
#ifdef _WIN32
#include "sensor/hidapi/windows_change_notifier.h"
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

#ifndef __linux__
// Where the layer does not read the device itself, hidapi does, with a time-out: its read
// cannot be woken otherwise, so an interruption is noticed within one time-out.
class HidapiDevice final : public HidDevice {
public:
    explicit HidapiDevice(hid_device* device) : device_(device) {}
    ~HidapiDevice() override { hid_close(device_); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    ReadResult read(std::span<std::uint8_t> buffer) override {
        // The first look does not wait, which tells a report that was waiting from one waited for.
        bool waited = false;
        while (!interrupted_) {
            const int received = hid_read_timeout(device_, buffer.data(), buffer.size(),
                                                  waited ? kInterruptionCheckMilliseconds : 0);
            if (received > 0) {
                return ReadResult::report(static_cast<std::size_t>(received), waited);
            }
            if (received < 0) {
                // hidapi does not tell a device that went from one that failed.
                return ReadResult::failed(utf8Text(hid_error(device_)));
            }
            waited = true;
        }
        return ReadResult::interrupted();
    }

    void interrupt() override { interrupted_ = true; }

    std::optional<std::vector<std::uint8_t>> reportDescriptor(std::string& error) override {
#if HID_API_VERSION >= HID_API_MAKE_VERSION(0, 14, 0)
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
    static constexpr int kInterruptionCheckMilliseconds = 50;

    hid_device* const device_;
    std::atomic<bool> interrupted_{false};
};
#endif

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

bool HidapiBackend::exit() {
    std::lock_guard lock(hidapiGlobalMutex);
    return --startedBackends != 0 || hid_exit() == 0;
}

#ifdef __linux__
// hidapi 0.13 (Debian 12's) reads a device's uevent without looking whether the device is still
// there, and crashes the program when one goes while the list is made: the nodes are listed
// from sysfs here instead, as the layer reads them itself.
std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    return listHidrawNodes();
}
#else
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
#endif

std::unique_ptr<HidDevice> HidapiBackend::open(const std::string& path, OpenError& error) {
#ifdef __linux__
    return HidrawDevice::open(path, error);
#else
    std::lock_guard lock(hidapiGlobalMutex);
    hid_device* const device = hid_open_path(path.c_str());
    if (device == nullptr) {
        // hidapi keeps the system's error code to itself.
        error = {.reason = utf8Text(hid_error(nullptr)), .accessDenied = false};
        return nullptr;
    }
    return std::make_unique<HidapiDevice>(device);
#endif
}

bool HidapiBackend::readsStartWithReportId() const {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::unique_ptr<DeviceChangeNotifier> HidapiBackend::watchChanges([[maybe_unused]] Diagnostics& diagnostics) {
#if defined(__linux__) || defined(_WIN32)
    std::string error;
#ifdef __linux__
    std::unique_ptr<DeviceChangeNotifier> notifier = UdevChangeNotifier::create(diagnostics, error);
    const char* const source = "udev";
#else
    std::unique_ptr<DeviceChangeNotifier> notifier = WindowsChangeNotifier::create(diagnostics, error);
    const char* const source = "device notifications";
#endif
    if (notifier) {
        return notifier;
    }
    diagnostics.line(std::string("fairezr: cannot watch the HID devices through ") + source + " (" + error +
                     "); looking for changes every 400 ms instead");
#endif
    return std::make_unique<PeriodicChangeNotifier>(kEnumerationPeriod);
}

} // namespace sensor
