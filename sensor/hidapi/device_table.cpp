/*
 * Keeps two maps in step: one from handle to device, which only grows, and one from path to
 * handle, which holds the attached devices alone. update() compares an enumeration with the path
 * map and changes both, and lookups by handle then use the attached flag to tell present devices
 * from gone ones.
 */
#include "device_table.h"

#include <algorithm>
#include <set>

namespace sensor {

DeviceTable::Changes DeviceTable::update(const std::vector<HidDeviceInfo>& attached) {
    Changes changes;
    std::set<std::string> listed;
    for (const HidDeviceInfo& info : attached) {
        // The insert has to come first: a known path must also enter listed, or the loop below
        // would take its device for unplugged.
        if (!listed.insert(info.path).second || attachedByPath_.contains(info.path)) {
            continue;
        }
        // Counting up before use makes the first handle 1, so 0 stays free to mean no device.
        const DeviceHandle handle = ++lastIssued_;
        devices_.emplace(handle, Device(info));
        attachedByPath_.emplace(info.path, handle);
        changes.plugged.push_back(handle);
    }
    for (auto entry = attachedByPath_.begin(); entry != attachedByPath_.end();) {
        if (listed.contains(entry->first)) {
            ++entry;
            continue;
        }
        changes.unplugged.push_back(entry->second);
        entry = attachedByPath_.erase(entry);
    }
    // The loop above went in path order. If path "a" has handle 2 and "b" handle 1, it collected
    // 2, 1; sorting restores the order of issue.
    std::sort(changes.unplugged.begin(), changes.unplugged.end());
    for (const DeviceHandle handle : changes.unplugged) {
        Device& device = devices_.at(handle);
        device.attached = false;
        device.pending.clear();
    }
    return changes;
}

void DeviceTable::detachAll() {
    // An empty list makes each attached path count as missing. lastIssued_ is kept, so a device
    // found again later gets a new handle.
    update({});
}

DeviceHandle DeviceTable::find(std::uint32_t vendorId, std::uint32_t productId) const {
    // The map is ordered by handle, so the first match is the earliest issued.
    for (const auto& [handle, device] : devices_) {
        if (device.attached && device.vendorId == vendorId && device.productId == productId) {
            return handle;
        }
    }
    return 0;
}

std::uint32_t DeviceTable::vendorId(DeviceHandle device) const {
    const Device* found = findIssued(device);
    return found ? found->vendorId : 0;
}

std::uint32_t DeviceTable::productId(DeviceHandle device) const {
    const Device* found = findIssued(device);
    return found ? found->productId : 0;
}

std::optional<std::string> DeviceTable::attachedPath(DeviceHandle device) const {
    const Device* found = findIssued(device);
    if (!found || !found->attached) {
        return std::nullopt;
    }
    return found->path;
}

bool DeviceTable::push(DeviceHandle device, const InputReport& report) {
    Device* found = findAttached(device);
    if (!found) {
        return false;
    }
    found->pending.push_back(report);
    return true;
}

std::optional<InputReport> DeviceTable::pop(DeviceHandle device) {
    Device* found = findAttached(device);
    if (!found || found->pending.empty()) {
        return std::nullopt;
    }
    InputReport report = found->pending.front();
    found->pending.pop_front();
    return report;
}

bool DeviceTable::noteOpenFailure(DeviceHandle device) {
    Device* found = findAttached(device);
    // The flag belongs to the handle, so a device plugged in again is noted afresh.
    if (!found || found->openFailureNoted) {
        return false;
    }
    found->openFailureNoted = true;
    return true;
}

DeviceTable::Device* DeviceTable::findAttached(DeviceHandle device) {
    const auto found = devices_.find(device);
    return found != devices_.end() && found->second.attached ? &found->second : nullptr;
}

const DeviceTable::Device* DeviceTable::findIssued(DeviceHandle device) const {
    const auto found = devices_.find(device);
    return found != devices_.end() ? &found->second : nullptr;
}

} // namespace sensor
