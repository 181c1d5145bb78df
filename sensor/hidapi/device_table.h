#pragma once

#include "hid_access.h"
#include "hid_backend.h"
#include "input_report.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sensor {

// The devices the access layer has issued handles for, and the input reports pending for
// each. One handle per device instance, never reused; a device that is gone keeps its IDs
// so that its removal can still be told apart. Not thread-safe: its owner locks it.
class DeviceTable {
public:
    struct Changes {
        std::vector<DeviceHandle> unplugged; // in the order the handles were issued
        std::vector<DeviceHandle> plugged;   // in the order of the enumeration
        bool empty() const { return unplugged.empty() && plugged.empty(); }
    };

    // Brings the table in line with the devices attached now, compared by path: a new path
    // gets a new handle; a device whose path is missing is gone and its pending reports are
    // dropped. A path listed twice counts once.
    Changes update(const std::vector<HidDeviceInfo>& attached);

    // Every device is gone, as when watching stops.
    void detachAll();

    // The earliest issued attached device with exactly these IDs, or 0.
    DeviceHandle find(std::uint32_t vendorId, std::uint32_t productId) const;

    // The IDs of any device ever issued, gone ones too; 0 for any other handle.
    std::uint32_t vendorId(DeviceHandle device) const;
    std::uint32_t productId(DeviceHandle device) const;

    // The path of an attached device; nothing for a gone device or another handle.
    std::optional<std::string> attachedPath(DeviceHandle device) const;

    // Queues a report of an attached device; false (report dropped) for any other handle.
    bool push(DeviceHandle device, const InputReport& report);

    // Takes the oldest pending report of the device, or nothing.
    std::optional<InputReport> pop(DeviceHandle device);

    // Notes that the device could not be opened: true the first time for this device only.
    bool noteOpenFailure(DeviceHandle device);

private:
    struct Device {
        explicit Device(const HidDeviceInfo& info)
            : path(info.path), vendorId(info.vendorId), productId(info.productId) {}

        std::string path;
        std::uint32_t vendorId = 0;
        std::uint32_t productId = 0;
        bool attached = true;
        bool openFailureNoted = false;
        std::deque<InputReport> pending;
    };

    Device* findAttached(DeviceHandle device);
    const Device* findIssued(DeviceHandle device) const;

    std::map<DeviceHandle, Device> devices_;
    std::map<std::string, DeviceHandle> attachedByPath_;
    DeviceHandle lastIssued_ = 0;
};

} // namespace sensor
