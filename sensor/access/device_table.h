#pragma once

#include "sensor/access/hid_backend.h"
#include "sensor/access/input_report.h"
#include "sensor/hid_access.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sensor {

// The devices the access layer has issued handles for, and the input reports pending for
// each. One handle per device instance, never reused. A device that is gone keeps its IDs, so
// that its removal can still be told apart, until kGoneDevicesKept more have gone: a table
// that grew by one device at every re-plug would never stop growing. Not thread-safe: its
// owner locks it.
class DeviceTable {
public:
    static constexpr std::size_t kGoneDevicesKept = 256;

    DeviceTable();

    struct Changes {
        std::vector<DeviceHandle> unplugged; // in the order the handles were issued
        std::vector<DeviceHandle> plugged;   // in the order of the enumeration
        bool empty() const { return unplugged.empty() && plugged.empty(); }
    };

    // Brings the table in line with the devices attached now, compared by path and instance: a
    // device listed with a path or an instance not seen before gets a new handle; an attached
    // device whose path is missing, or listed with another instance, is gone and its pending
    // reports are dropped. A path listed twice counts once, as first listed.
    Changes update(const std::vector<HidDeviceInfo>& attached);

    // Every device is gone, as when watching stops.
    void detachAll();

    // The number of the table's state, new at each update() and detachAll(): while it holds, a
    // handle's IDs stay what vendorId() and productId() gave. Numbers are never reused, by this
    // table nor by another, and never 0. The one member that may be read without the owner's lock.
    std::uint64_t state() const { return state_.load(std::memory_order_acquire); }

    // The earliest issued attached device with exactly these IDs, or 0.
    DeviceHandle find(std::uint32_t vendorId, std::uint32_t productId) const;

    // The IDs of an attached device or of one of the last gone; 0 for any other handle.
    std::uint32_t vendorId(DeviceHandle device) const;
    std::uint32_t productId(DeviceHandle device) const;

    // The path of an attached device; nothing for a gone device or another handle.
    std::optional<std::string> attachedPath(DeviceHandle device) const;

    // Queues a report of an attached device; false (report dropped) for any other handle.
    bool push(DeviceHandle device, const InputReport& report);

    // Takes the oldest pending report of the device into `buffer`, cut to fit; false when none.
    bool pop(DeviceHandle device, std::span<std::uint8_t> buffer);

    // Notes that the device could not be opened: true the first time for this device only.
    bool noteOpenFailure(DeviceHandle device);

private:
    struct Ids {
        std::uint32_t vendorId = 0;
        std::uint32_t productId = 0;
    };
    // Each report as its length (one byte) and its bytes, the oldest from `first`. A fast sensor
    // sends reports of a few bytes: held so, thousands of them fit in the cache, and taking them
    // frees nothing; the bytes taken are dropped once they are half of what is held.
    struct PendingReports {
        std::vector<std::uint8_t> bytes;
        std::size_t first = 0;
    };
    struct Device {
        explicit Device(const HidDeviceInfo& info)
            : path(info.path), instance(info.instance), ids{info.vendorId, info.productId} {}

        std::string path;
        std::string instance;
        Ids ids;
        bool openFailureNoted = false;
        PendingReports pending;
    };

    Device* findAttached(DeviceHandle device);
    std::optional<Ids> idsOf(DeviceHandle device) const;

    std::map<DeviceHandle, Device> attached_;
    std::map<std::string, DeviceHandle> attachedByPath_;
    std::map<DeviceHandle, Ids> gone_; // the earliest issued is forgotten first
    DeviceHandle lastIssued_ = 0;
    std::atomic<std::uint64_t> state_;
};

} // namespace sensor
