/*
 * Plays the part of the operating system's HID layer in memory: a test attaches devices, queues
 * reports and sets failures on the system object, and the code under test meets them through the
 * backend, open devices and notifier defined here. These hold references to the system, so it must
 * outlive them. State is shared under one mutex, and one condition variable wakes readers,
 * notifiers and waiting tests alike, each testing its own condition again. Attaching or detaching
 * changes what is listed, but a notifier reports it only after a separate change signal.
 */
#include "tests/sensor/access/fake_hid_system.h"

#include <algorithm>
#include <utility>

namespace sensor::testing {

// Shares ownership of its channel, so after the device is detached and its entry erased a read can
// still find the gone flag.
class FakeHidSystem::OpenDevice final : public HidDevice {
public:
    OpenDevice(FakeHidSystem& system, std::shared_ptr<Channel> channel,
               std::optional<std::vector<std::uint8_t>> descriptor)
        : system_(system), channel_(std::move(channel)), descriptor_(std::move(descriptor)) {}

    ~OpenDevice() override {
        std::lock_guard lock(system_.mutex_);
        --system_.openDevices_;
        system_.changed_.notify_all();
    }

    ReadResult read(std::span<std::uint8_t> buffer) override {
        std::unique_lock lock(system_.mutex_);
        // Taken before the wait, since afterwards the queue no longer tells whether the caller had
        // to block.
        const bool waited = channel_->reports.empty();
        system_.changed_.wait(lock, [this] {
            return interrupted_ || channel_->gone || channel_->failingReads != 0 ||
                   !channel_->reports.empty();
        });
        // The order of these checks decides what wins when several hold: interruption, then a set
        // failure, then loss of the device with any reports still queued, then a report. An
        // interrupted device stays so, as nothing resets the flag.
        if (interrupted_) {
            return noReport(NoReport::Interrupted);
        }
        // A positive count is used up, so 2 fails two reads and the third goes on; a negative one
        // fails every read until it is set anew.
        if (channel_->failingReads != 0) {
            if (channel_->failingReads > 0) {
                --channel_->failingReads;
            }
            return noReport(NoReport::Failed, channel_->readError);
        }
        if (channel_->gone) {
            return noReport(NoReport::Gone);
        }
        const std::vector<std::uint8_t>& report = channel_->reports.front();
        // As a real read does, a report longer than the buffer is cut.
        const std::size_t size = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), size, buffer.begin());
        // Only after the copy, because report refers to the element removed here.
        channel_->reports.pop_front();
        // With two reports queued beforehand, the first read gives false, false and the second
        // false, true for the last two values.
        return ReceivedReport{size, waited, channel_->reports.empty()};
    }

    void interrupt() override {
        std::lock_guard lock(system_.mutex_);
        interrupted_ = true;
        system_.changed_.notify_all();
    }

    fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() override {
        if (!descriptor_) {
            return fairezr::Failure<>{"no report descriptor on this device"};
        }
        return *descriptor_;
    }

private:
    FakeHidSystem& system_;
    const std::shared_ptr<Channel> channel_;
    const std::optional<std::vector<std::uint8_t>> descriptor_;
    bool interrupted_ = false; // guarded by the system's mutex
};

class FakeHidSystem::Notifier final : public DeviceChangeNotifier {
public:
    explicit Notifier(FakeHidSystem& system) : system_(system) {}

    bool waitForChange() override {
        std::unique_lock lock(system_.mutex_);
        // Each return of true uses up one pending change, so two plugs give two returns. Stopping
        // comes first: changes still pending are then not reported.
        system_.changed_.wait(lock, [this] { return !system_.watching_ || system_.pendingChanges_ > 0; });
        if (!system_.watching_) {
            return false;
        }
        --system_.pendingChanges_;
        return true;
    }

    void stop() override {
        std::lock_guard lock(system_.mutex_);
        system_.watching_ = false;
        system_.changed_.notify_all();
    }

    void lookAgain() override {
        std::lock_guard lock(system_.mutex_);
        ++system_.lookAgains_;
        ++system_.pendingChanges_;
        system_.changed_.notify_all();
    }

private:
    FakeHidSystem& system_;
};

class FakeHidSystem::Backend final : public HidBackend {
public:
    explicit Backend(FakeHidSystem& system) : system_(system) {}

    fairezr::Result<void> init() override {
        std::lock_guard lock(system_.mutex_);
        if (!system_.initError_.empty()) {
            return fairezr::Failure<>{system_.initError_};
        }
        system_.started_ = true;
        return {};
    }

    fairezr::Result<void> exit() override {
        std::lock_guard lock(system_.mutex_);
        system_.started_ = false;
        // Kept as a snapshot, so a device closed after exit still shows as having been open then.
        system_.openDevicesAtExit_ = system_.openDevices_;
        return {};
    }

    std::vector<HidDeviceInfo> enumerate() override {
        std::lock_guard lock(system_.mutex_);
        std::vector<HidDeviceInfo> devices;
        for (const Attached& attached : system_.attached_) {
            devices.push_back({attached.device.path, attached.instance, attached.device.vendorId,
                               attached.device.productId});
        }
        ++system_.enumerations_;
        system_.changed_.notify_all();
        return devices;
    }

    OpenResult open(const std::string& path) override {
        std::lock_guard lock(system_.mutex_);
        const Attached* const found = system_.findAttached(path);
        if (found == nullptr) {
            return fairezr::Failure<OpenFailure>{OpenFailure::Gone, "No such device"};
        }
        if (found->device.openFailure) {
            return *found->device.openFailure;
        }
        ++system_.openDevices_;
        ++system_.opens_[path];
        system_.changed_.notify_all();
        // Two opens of one path share a channel, so each report reaches just one of them.
        return OpenResult(std::make_unique<OpenDevice>(system_, found->channel, found->device.descriptor));
    }

    std::string accessDeniedAdvice() const override { return kAccessDeniedAdvice; }

    bool readsStartWithReportId() const override {
        std::lock_guard lock(system_.mutex_);
        return system_.readsStartWithReportId_;
    }

    std::unique_ptr<DeviceChangeNotifier> watchChanges(Diagnostics&) override {
        std::lock_guard lock(system_.mutex_);
        system_.watching_ = true;
        // Changes signalled before the watch began are dropped; the devices they concern show up
        // only by enumerating.
        system_.pendingChanges_ = 0;
        return std::make_unique<Notifier>(system_);
    }

private:
    FakeHidSystem& system_;
};

std::unique_ptr<HidBackend> FakeHidSystem::backend() {
    return std::make_unique<Backend>(*this);
}

void FakeHidSystem::setInitError(std::string error) {
    std::lock_guard lock(mutex_);
    initError_ = std::move(error);
}

void FakeHidSystem::setReadsStartWithReportId(bool startWithId) {
    std::lock_guard lock(mutex_);
    readsStartWithReportId_ = startWithId;
}

void FakeHidSystem::attach(Device device) {
    std::lock_guard lock(mutex_);
    // The number goes up with each attach, so a device plugged again at its old path is listed as
    // another instance.
    attached_.push_back(
        {std::move(device), "instance " + std::to_string(++instances_), std::make_shared<Channel>()});
}

void FakeHidSystem::detach(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(attached_.begin(), attached_.end(),
                                    [&](const Attached& attached) { return attached.device.path == path; });
    if (found != attached_.end()) {
        // Must come before the erase, after which the channel can't be reached from here.
        found->channel->gone = true;
        attached_.erase(found);
        changed_.notify_all();
    }
}

void FakeHidSystem::hangUp(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (Attached* const attached = findAttached(path)) {
        attached->channel->gone = true;
        // The entry keeps its path and instance and stays listed. Open devices keep the old
        // channel and read Gone; a later open gets a new one without the old reports or read
        // failures.
        attached->channel = std::make_shared<Channel>();
        changed_.notify_all();
    }
}

void FakeHidSystem::notifyChange() {
    std::lock_guard lock(mutex_);
    ++pendingChanges_;
    changed_.notify_all();
}

void FakeHidSystem::plug(Device device) {
    // Attached first, so a watcher woken by the change already finds the device when it
    // enumerates.
    attach(std::move(device));
    notifyChange();
}

void FakeHidSystem::unplug(const std::string& path) {
    detach(path);
    notifyChange();
}

void FakeHidSystem::send(const std::string& path, std::vector<std::uint8_t> report) {
    std::lock_guard lock(mutex_);
    // Reports queue up even while nobody has the device open and wait for the first reader; for an
    // unknown path they are dropped.
    if (Attached* const attached = findAttached(path)) {
        attached->channel->reports.push_back(std::move(report));
        changed_.notify_all();
    }
}

void FakeHidSystem::failReads(const std::string& path, std::string error, int count) {
    std::lock_guard lock(mutex_);
    if (Attached* const attached = findAttached(path)) {
        attached->channel->readError = std::move(error);
        attached->channel->failingReads = count;
        changed_.notify_all();
    }
}

void FakeHidSystem::stopFailing(const std::string& path) {
    failReads(path, {}, 0);
}

void FakeHidSystem::setOpenFailure(const std::string& path,
                                   std::optional<fairezr::Failure<OpenFailure>> failure) {
    std::lock_guard lock(mutex_);
    if (Attached* const attached = findAttached(path)) {
        attached->device.openFailure = std::move(failure);
    }
}

// The caller must hold the mutex, also while using the result, which points into attached_. If a
// path is attached twice, the first one is found.
FakeHidSystem::Attached* FakeHidSystem::findAttached(const std::string& path) {
    const auto found = std::find_if(attached_.begin(), attached_.end(),
                                    [&](const Attached& attached) { return attached.device.path == path; });
    return found != attached_.end() ? &*found : nullptr;
}

int FakeHidSystem::openDevices() const {
    std::lock_guard lock(mutex_);
    return openDevices_;
}

int FakeHidSystem::opens(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = opens_.find(path);
    return found == opens_.end() ? 0 : found->second;
}

bool FakeHidSystem::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool FakeHidSystem::watching() const {
    std::lock_guard lock(mutex_);
    return watching_;
}

int FakeHidSystem::openDevicesAtExit() const {
    std::lock_guard lock(mutex_);
    return openDevicesAtExit_;
}

bool FakeHidSystem::waitForOpenDevices(int count) const {
    std::unique_lock lock(mutex_);
    // Asks for the exact number, which can also fall: a count that is reached and left again
    // before this thread looks goes unnoticed. Gives false at the deadline.
    return changed_.wait_for(lock, kDeadline, [&] { return openDevices_ == count; });
}

bool FakeHidSystem::waitForOpens(const std::string& path, int count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] {
        const auto found = opens_.find(path);
        // Opens are only ever added, so a further open can't make this wait miss its count.
        return found != opens_.end() && found->second >= count;
    });
}

bool FakeHidSystem::waitForEnumerations(int count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return enumerations_ >= count; });
}

int FakeHidSystem::lookAgains() const {
    std::lock_guard lock(mutex_);
    return lookAgains_;
}

int FakeHidSystem::enumerations() const {
    std::lock_guard lock(mutex_);
    return enumerations_;
}

} // namespace sensor::testing
