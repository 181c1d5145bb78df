#include "sensor/access/system_hid_access.h"

#include "sensor/access/open_failure_message.h"
#include "sensor/access/report_descriptor.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace sensor {

namespace {

// The IDs of the device that this thread last asked a layer about, and the state of the layer's
// table then. A handle's IDs change only with the table, so while its state holds they are the
// answer, without the lock: the window asks for the vendor and then the product of the device at
// every report, thousands of times a second, while the table changes at a plug or an unplug.
struct IdsSeen {
    std::uint64_t tableState = 0; // never a table's
    DeviceHandle device = 0;
    std::uint32_t vendorId = 0;
    std::uint32_t productId = 0;
};

thread_local IdsSeen idsSeen;

const IdsSeen& idsOf(DeviceHandle device, std::mutex& mutex, const DeviceTable& table) {
    if (idsSeen.device != device || idsSeen.tableState != table.state()) {
        std::lock_guard lock(mutex);
        idsSeen = {table.state(), device, table.vendorId(device), table.productId(device)};
    }
    return idsSeen;
}

} // namespace

SystemHidAccess::SystemHidAccess(std::unique_ptr<HidBackend> backend)
    : SystemHidAccess(std::move(backend), std::cerr) {}

SystemHidAccess::SystemHidAccess(std::unique_ptr<HidBackend> backend, std::ostream& diagnostics)
    : backend_(std::move(backend)), diagnostics_(diagnostics) {}

SystemHidAccess::~SystemHidAccess() {
    Disconnect();
}

void SystemHidAccess::Connect(MessageTarget* window) {
    Disconnect();
    if (window == nullptr) {
        return;
    }
    if (const fairezr::Result<void> started = backend_->init(); !started) {
        diagnostics_.line("fairezr: the HID library cannot start: " + started.failure().reason);
        return;
    }
    window_ = window;
    // Watching starts before the first enumeration, so that no change in between is missed.
    notifier_ = backend_->watchChanges(diagnostics_);
    publish(backend_->enumerate(), ListChangedEvent::Always);
    watcher_ = std::thread(&SystemHidAccess::watchChanges, this);
}

void SystemHidAccess::Disconnect() {
    if (window_ == nullptr) {
        return;
    }
    notifier_->stop();
    watcher_.join();
    Readers readers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [handle, reader] : readers_) {
            readers.push_back(std::move(reader));
        }
        readers_.clear();
        unopened_.clear();
        failing_.clear();
        offered_.clear();
        hangUps_.clear();
        table_.detachAll();
    }
    // Before the notifier goes: a reader that ends as its device hangs up wakes it.
    stopAll(readers);
    notifier_.reset();
    if (!backend_->exit().ok()) {
        diagnostics_.line("fairezr: the HID library did not stop cleanly");
    }
    window_ = nullptr;
}

DeviceHandle SystemHidAccess::GetHandle(std::uint32_t vendorId, std::uint32_t productId) {
    std::lock_guard lock(mutex_);
    return table_.find(vendorId, productId);
}

std::uint32_t SystemHidAccess::GetVendorID(DeviceHandle device) {
    return idsOf(device, mutex_, table_).vendorId;
}

std::uint32_t SystemHidAccess::GetProductID(DeviceHandle device) {
    return idsOf(device, mutex_, table_).productId;
}

bool SystemHidAccess::Read(DeviceHandle device, std::span<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    return table_.pop(device, buffer);
}

ReadNotifyResult SystemHidAccess::SetReadNotify(DeviceHandle device, bool notify) {
    std::lock_guard switching(readNotifyMutex_);
    std::unique_ptr<DeviceReader> previous;
    std::optional<std::string> path;
    {
        std::lock_guard lock(mutex_);
        path = table_.attachedPath(device);
        if (!path) {
            return fairezr::Failure<NotRead>{NotRead::NoDevice, "no such device attached"};
        }
        const auto reader = readers_.find(device);
        if (reader != readers_.end()) {
            if (notify && reader->second->running()) {
                if (failing_.contains(device)) {
                    return fairezr::Failure<NotRead>{NotRead::Failing, "its reads keep failing"};
                }
                return {};
            }
            // Switched off, or ended as its device hung up: this one is finished.
            if (!reader->second->running()) {
                hangUps_[device] = reader->second->delivered() ? 0 : hangUps_[device] + 1;
            }
            previous = std::move(reader->second);
            readers_.erase(reader);
            offered_.erase(device);
        }
        if (!notify) {
            unopened_.erase(device);
            hangUps_.erase(device);
        }
    }
    if (previous) {
        previous.reset();
        // Once its thread has ended, which may have told of failures until then.
        std::lock_guard lock(mutex_);
        failing_.erase(device);
    }
    if (!notify) {
        return {};
    }
    return startReading(device, *path);
}

void SystemHidAccess::watchChanges() {
    while (notifier_->waitForChange()) {
        publish(backend_->enumerate(), ListChangedEvent::OnChange);
        retryUnopened();
    }
}

// Unplugs go first, so that a device replaced by a new instance of itself ends plugged. A device
// whose reader ended while it stays attached is offered to the window again, once.
void SystemHidAccess::publish(const std::vector<HidDeviceInfo>& attached, ListChangedEvent listChanged) {
    DeviceTable::Changes changes;
    Readers goneReaders;
    bool offered = false;
    {
        std::lock_guard lock(mutex_);
        changes = table_.update(attached);
        for (const DeviceHandle device : changes.unplugged) {
            const auto reader = readers_.find(device);
            if (reader != readers_.end()) {
                goneReaders.push_back(std::move(reader->second));
                readers_.erase(reader);
            }
        }
        for (const auto& [device, reader] : readers_) {
            if (!reader->running() && offered_.insert(device).second) {
                offered = true;
            }
        }
    }
    // Their last reports were dropped with the device: no input report ready follows the unplug.
    stopAll(goneReaders);
    {
        // Once their threads have ended, which may have told of failures until then.
        std::lock_guard lock(mutex_);
        for (const DeviceHandle device : changes.unplugged) {
            forget(device);
        }
    }
    if (changes.empty() && !offered && listChanged == ListChangedEvent::OnChange) {
        return;
    }
    for (const DeviceHandle device : changes.unplugged) {
        window_->postMessage(kHidEventMessage, kDeviceUnplugged, device);
    }
    for (const DeviceHandle device : changes.plugged) {
        window_->postMessage(kHidEventMessage, kDevicePlugged, device);
    }
    window_->postMessage(kHidEventMessage, kDeviceListChanged, 0);
}

// With mutex_ held: what the layer kept of a device's reading, but its reader.
void SystemHidAccess::forget(DeviceHandle device) {
    unopened_.erase(device);
    failing_.erase(device);
    offered_.erase(device);
    hangUps_.erase(device);
}

// The devices whose reading was asked but which could not be opened: the change may be the
// one that lets the user open them (udev applied a rule, the session got its access, the node
// was made again).
void SystemHidAccess::retryUnopened() {
    std::vector<std::pair<DeviceHandle, std::string>> unopened;
    {
        std::lock_guard lock(mutex_);
        for (const DeviceHandle device : unopened_) {
            if (const std::optional<std::string> path = table_.attachedPath(device)) {
                unopened.emplace_back(device, *path);
            }
        }
    }
    bool opened = false;
    for (const auto& [device, path] : unopened) {
        std::lock_guard switching(readNotifyMutex_);
        bool stillWanted = false;
        {
            std::lock_guard lock(mutex_);
            stillWanted = unopened_.contains(device);
        }
        if (stillWanted && startReading(device, path)) {
            opened = true;
        }
    }
    if (opened) {
        tellReadingChanged();
    }
}

void SystemHidAccess::tellReadingChanged() {
    window_->postMessage(kHidEventMessage, kDeviceListChanged, 0);
}

ReadNotifyResult SystemHidAccess::startReading(DeviceHandle device, const std::string& path) {
    OpenResult opened = backend_->open(path);
    if (!opened) {
        const fairezr::Failure<OpenFailure>& failure = opened.failure();
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            if (table_.attachedPath(device)) {
                unopened_.insert(device);
            }
            // A device that went is an ordinary unplug, told by its unplugged event alone.
            first = failure.kind != OpenFailure::Gone && table_.noteOpenFailure(device);
        }
        if (first) {
            diagnostics_.line(openFailureMessage(path, failure, backend_->accessDeniedAdvice()));
        }
        return fairezr::Failure<NotRead>{failure.kind == OpenFailure::AccessDenied ? NotRead::AccessDenied
                                                                                   : NotRead::Failing,
                                         failure.reason};
    }
    std::unique_ptr<HidDevice> hid = std::move(opened).value();
    const ReportFraming framing = framingOf(*hid, path);
    std::unique_ptr<DeviceReader> reader = makeReader(device, path, std::move(hid), framing);
    {
        std::lock_guard lock(mutex_);
        if (table_.attachedPath(device)) {
            readers_[device] = std::move(reader);
            unopened_.erase(device);
            return {};
        }
    }
    // The device went while it was being opened: its reader ends here, unlocked.
    return fairezr::Failure<NotRead>{NotRead::NoDevice, "the device went as it was opened"};
}

std::unique_ptr<DeviceReader> SystemHidAccess::makeReader(DeviceHandle device, const std::string& path,
                                                          std::unique_ptr<HidDevice> hid,
                                                          ReportFraming framing) {
    DeviceReader::Listener listener{
        .report = [this, device](const InputReport& report) { queueReport(device, report); },
        .failing =
            [this, device, path](const std::string& reason) {
                diagnostics_.line("fairezr: reading the HID device " + path + " fails (" + reason +
                                  "); trying again until it works or is pulled out");
                {
                    std::lock_guard lock(mutex_);
                    failing_.insert(device);
                }
                tellReadingChanged();
            },
        .recovered =
            [this, device] {
                {
                    std::lock_guard lock(mutex_);
                    failing_.erase(device);
                }
                tellReadingChanged();
            },
        .reopened =
            [this, path](const std::string& reason) {
                diagnostics_.line("fairezr: reading the HID device " + path + " failed " +
                                  std::to_string(DeviceReader::kReadsBeforeReopening) + " times in a row (" +
                                  reason + "): it is opened anew, and the reports it held are lost");
            },
        // The watcher learns of the hang-up before the system may tell it.
        .ended = [this] { notifier_->lookAgain(); },
    };
    DeviceReader::Opener reopen = [this, path] { return backend_->open(path); };
    return std::make_unique<DeviceReader>(std::move(hid), std::move(reopen), framing, std::move(listener),
                                          holdOffOf(device));
}

// None, unless the device's last readers ended before reading anything: then twice as long for
// each, so that a device that hangs up as soon as it is opened is not opened again and again.
std::chrono::milliseconds SystemHidAccess::holdOffOf(DeviceHandle device) {
    std::lock_guard lock(mutex_);
    const auto found = hangUps_.find(device);
    if (found == hangUps_.end() || found->second == 0) {
        return std::chrono::milliseconds(0);
    }
    std::chrono::milliseconds holdOff = DeviceReader::kFirstBackOff;
    for (int hangUp = 1; hangUp < found->second && holdOff < DeviceReader::kLongestBackOff; ++hangUp) {
        holdOff *= 2;
    }
    return std::min(holdOff, DeviceReader::kLongestBackOff);
}

// Known from the report descriptor, never from a report's length.
ReportFraming SystemHidAccess::framingOf(HidDevice& device, const std::string& path) {
    if (backend_->readsStartWithReportId()) {
        return ReportFraming::IdFirst;
    }
    const fairezr::Result<std::vector<std::uint8_t>> descriptor = device.reportDescriptor();
    if (!descriptor) {
        diagnostics_.line("fairezr: the report descriptor of the HID device " + path + " is unknown (" +
                          descriptor.failure().reason + "); its reports are taken to carry no report ID");
        return ReportFraming::DataOnly;
    }
    return reportDescriptorDeclaresReportIds(descriptor.value()) ? ReportFraming::IdFirst
                                                                 : ReportFraming::DataOnly;
}

void SystemHidAccess::queueReport(DeviceHandle device, const InputReport& report) {
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        queued = table_.push(device, report);
    }
    if (queued) {
        window_->postMessage(kHidEventMessage, kInputReportReady, device);
    }
}

// All are asked first, so that they end together.
void SystemHidAccess::stopAll(Readers& readers) {
    for (const auto& reader : readers) {
        reader->requestStop();
    }
    readers.clear();
}

} // namespace sensor
