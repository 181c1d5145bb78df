/*
 * Gives each attached device a handle, queues its reports until they are popped, and remembers the
 * IDs of some devices after they leave. update() compares a fresh list with the table, first
 * retiring what left and then issuing handles for what came, and the other methods look devices up
 * by handle. A handle whose device left takes no more reports, but its IDs can still be read while
 * they are kept. Each update also gives the table a new state number.
 */
#include "sensor/access/device_table.h"

#include <algorithm>
#include <set>

namespace sensor {

namespace {

// Shared by every table, so that a state's number tells the table too.
std::atomic<std::uint64_t> statesNumbered{0};

std::uint64_t newState() {
    // Relaxed order is enough for numbers that need only differ; the first one given is 1.
    return statesNumbered.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

DeviceTable::DeviceTable() : state_(newState()) {}

DeviceTable::Changes DeviceTable::update(const std::vector<HidDeviceInfo>& attached) {
    std::map<std::string, const HidDeviceInfo*> listed;
    for (const HidDeviceInfo& info : attached) {
        listed.emplace(info.path, &info);
    }

    Changes changes;
    for (const auto& [path, handle] : attachedByPath_) {
        const auto found = listed.find(path);
        // Another instance on the same path is another device: the old handle is retired here, and
        // the path gets a new one below.
        if (found == listed.end() || found->second->instance != attached_.at(handle).instance) {
            changes.unplugged.push_back(handle);
        }
    }
    // The loop above goes by path; sorted, the handles come out in the order they were issued.
    std::sort(changes.unplugged.begin(), changes.unplugged.end());
    for (const DeviceHandle handle : changes.unplugged) {
        const auto device = attached_.find(handle);
        attachedByPath_.erase(device->second.path);
        gone_.emplace(handle, device->second.ids);
        attached_.erase(device);
    }
    while (gone_.size() > kGoneDevicesKept) {
        // For a handle dropped here, vendorId() and productId() give 0 from then on.
        gone_.erase(gone_.begin());
    }

    std::set<std::string> seen;
    for (const HidDeviceInfo& info : attached) {
        // A path listed twice counts once, by its first entry. A device that stayed keeps its
        // handle and its waiting reports.
        if (!seen.insert(info.path).second || attachedByPath_.contains(info.path)) {
            continue;
        }
        const DeviceHandle handle = ++lastIssued_;
        attached_.emplace(handle, Device(info));
        attachedByPath_.emplace(info.path, handle);
        changes.plugged.push_back(handle);
    }
    // Stored last, with release order, so that a thread that reads the new number with acquire
    // order also sees the changes made before it. The number changes even when no device came or
    // left.
    state_.store(newState(), std::memory_order_release);
    return changes;
}

void DeviceTable::detachAll() {
    update({});
}

DeviceHandle DeviceTable::find(std::uint32_t vendorId, std::uint32_t productId) const {
    for (const auto& [handle, device] : attached_) {
        if (device.ids.vendorId == vendorId && device.ids.productId == productId) {
            return handle;
        }
    }
    return 0;
}

std::uint32_t DeviceTable::vendorId(DeviceHandle device) const {
    const std::optional<Ids> ids = idsOf(device);
    return ids ? ids->vendorId : 0;
}

std::uint32_t DeviceTable::productId(DeviceHandle device) const {
    const std::optional<Ids> ids = idsOf(device);
    return ids ? ids->productId : 0;
}

std::optional<std::string> DeviceTable::attachedPath(DeviceHandle device) const {
    const auto found = attached_.find(device);
    if (found == attached_.end()) {
        return std::nullopt;
    }
    return found->second.path;
}

bool DeviceTable::push(DeviceHandle device, const InputReport& report) {
    static_assert(kMaxInputReportSize <= 0xFF, "a waiting report's length is held in one byte");
    Device* found = findAttached(device);
    if (!found) {
        return false;
    }
    std::vector<std::uint8_t>& bytes = found->pending.bytes;
    // The queue is one run of bytes, each report behind its length: a report of 3 bytes takes 4.
    bytes.push_back(static_cast<std::uint8_t>(report.size));
    bytes.insert(bytes.end(), report.bytes.begin(), report.bytes.begin() + report.size);
    return true;
}

bool DeviceTable::pop(DeviceHandle device, std::span<std::uint8_t> buffer) {
    Device* found = findAttached(device);
    if (!found || found->pending.first == found->pending.bytes.size()) {
        return false;
    }
    PendingReports& pending = found->pending;
    const auto report = pending.bytes.begin() + pending.first;
    const std::size_t size = *report;
    // A buffer shorter than the report gets its beginning and the rest is lost; in a longer one,
    // the bytes after the report stay as they were.
    std::copy_n(report + 1, std::min(size, buffer.size()), buffer.begin());
    pending.first += 1 + size;
    if (pending.first == pending.bytes.size()) {
        pending.bytes.clear();
        pending.first = 0;
    } else if (pending.first > pending.bytes.size() / 2) {
        // Bytes already read are cut off only once they pass half. With five reports of 3 bytes,
        // 20 bytes in all, the third pop brings `first` to 12 and moves the last 8 to the front,
        // so a cut moves fewer bytes than were read.
        pending.bytes.erase(pending.bytes.begin(), pending.bytes.begin() + pending.first);
        pending.first = 0;
    }
    return true;
}

bool DeviceTable::noteOpenFailure(DeviceHandle device) {
    Device* found = findAttached(device);
    if (!found || found->openFailureNoted) {
        return false;
    }
    // Later calls for this handle give false, so a caller can report the failure once; a device
    // plugged in again has a new handle and a new entry.
    found->openFailureNoted = true;
    return true;
}

DeviceTable::Device* DeviceTable::findAttached(DeviceHandle device) {
    const auto found = attached_.find(device);
    return found != attached_.end() ? &found->second : nullptr;
}

std::optional<DeviceTable::Ids> DeviceTable::idsOf(DeviceHandle device) const {
    if (const auto found = attached_.find(device); found != attached_.end()) {
        return found->second.ids;
    }
    if (const auto found = gone_.find(device); found != gone_.end()) {
        return found->second;
    }
    return std::nullopt;
}

} // namespace sensor
