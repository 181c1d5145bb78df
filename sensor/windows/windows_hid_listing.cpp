#include "sensor/windows/windows_hid_listing.h"

#include "sensor/windows/windows_text.h"

// windows.h first; mingw-w64's hidsdi.h declares its functions without C linkage.
// clang-format off
#include <windows.h>
#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <memory>
#include <optional>

namespace sensor {

namespace {

struct DeviceInfoSetDeleter {
    void operator()(HDEVINFO set) const { SetupDiDestroyDeviceInfoList(set); }
};
using DeviceInfoSet = std::unique_ptr<std::remove_pointer_t<HDEVINFO>, DeviceInfoSetDeleter>;

// The interface's path, which CreateFile opens.
std::optional<std::wstring> interfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& entry) {
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        return std::nullopt;
    }
    // The detail is a header followed by the path, in storage aligned for the header.
    std::vector<std::uint64_t> storage((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* const detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, size, nullptr, nullptr)) {
        return std::nullopt;
    }
    return std::wstring(detail->DevicePath);
}

// Opened without read or write access, which any user may do for any HID device, keyboards and
// mice included, to ask for its attributes.
std::optional<HIDD_ATTRIBUTES> attributesOf(const std::wstring& path) {
    HANDLE const device =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    const bool got = HidD_GetAttributes(device, &attributes);
    CloseHandle(device);
    if (!got) {
        return std::nullopt;
    }
    return attributes;
}

} // namespace

std::vector<HidDeviceInfo> listHidInterfaces() {
    GUID hidClass;
    HidD_GetHidGuid(&hidClass);
    std::vector<HidDeviceInfo> devices;
    HDEVINFO const present =
        SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (present == INVALID_HANDLE_VALUE) {
        return devices;
    }
    const DeviceInfoSet set(present);
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof entry;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set.get(), nullptr, &hidClass, index, &entry);
         ++index) {
        const std::optional<std::wstring> path = interfacePath(set.get(), entry);
        if (!path) {
            continue;
        }
        const std::optional<HIDD_ATTRIBUTES> attributes = attributesOf(*path);
        if (!attributes) {
            continue;
        }
        devices.push_back({.path = utf8FromWide(*path),
                           .instance = {},
                           .vendorId = attributes->VendorID,
                           .productId = attributes->ProductID});
    }
    return devices;
}

} // namespace sensor
