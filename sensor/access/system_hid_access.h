#pragma once

#include "sensor/access/device_reader.h"
#include "sensor/access/device_table.h"
#include "sensor/access/diagnostics.h"
#include "sensor/access/hid_backend.h"
#include "sensor/hid_access.h"

#include <chrono>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sensor {

// The HID access layer over a HID system, as its backend shows it (the platform's own, one
// per platform, or a fake in the tests). A watcher thread re-enumerates the devices whenever the
// backend's notifier reports a change and posts the plug, unplug and list changed events;
// each device whose read notification is on has a reader thread of its own, whose reports
// wait in a queue per device until Read() takes them.
//
// Reading mends itself, and the window is told whenever a device stops or starts being read
// while it stays attached, by a device list changed event at which it asks SetReadNotify()
// again:
// - a device that could not be opened is tried again at every change the notifier reports,
//   such as udev applying a rule to it: reading then starts without a re-plug;
// - a reader whose node hung up ends, and makes the watcher look at once: a device gone is
//   unplugged, even before the system tells it; one still there (its driver unbound and bound
//   again, the same node made anew) is offered to the window again, which opens it again. A
//   device that hangs up before its first report is opened again ever less often;
// - reads that keep failing are told, and so is their end.
//
// Diagnostics (a device that cannot be opened, reading that keeps failing, a device opened
// again after failed reads) are single lines, all through one stream; a device pulled out, at
// whatever moment, prints nothing.
class SystemHidAccess final : public HidAccess {
public:
    // On `backend`; diagnostics go to standard error, as the program's do.
    explicit SystemHidAccess(std::unique_ptr<HidBackend> backend);
    // On `backend`; diagnostics go to `diagnostics`, which must outlive this object.
    SystemHidAccess(std::unique_ptr<HidBackend> backend, std::ostream& diagnostics);
    // Disconnects.
    ~SystemHidAccess() override;
    SystemHidAccess(const SystemHidAccess&) = delete;
    SystemHidAccess& operator=(const SystemHidAccess&) = delete;

    // A second Connect starts over: the devices present are reported as plugged again.
    void Connect(MessageTarget* window) override;
    void Disconnect() override;
    DeviceHandle GetHandle(std::uint32_t vendorId, std::uint32_t productId) override;
    std::uint32_t GetVendorID(DeviceHandle device) override;
    std::uint32_t GetProductID(DeviceHandle device) override;
    bool Read(DeviceHandle device, std::span<std::uint8_t> buffer) override;
    ReadNotifyResult SetReadNotify(DeviceHandle device, bool notify) override;

private:
    enum class ListChangedEvent { Always, OnChange };
    using Readers = std::vector<std::unique_ptr<DeviceReader>>;

    void watchChanges();
    void publish(const std::vector<HidDeviceInfo>& attached, ListChangedEvent listChanged);
    void retryUnopened();
    // With readNotifyMutex_ held, the device not being read.
    ReadNotifyResult startReading(DeviceHandle device, const std::string& path);
    std::unique_ptr<DeviceReader> makeReader(DeviceHandle device, const std::string& path,
                                             std::unique_ptr<HidDevice> hid, ReportFraming framing);
    // How long a new reader of the device waits before its first read.
    std::chrono::milliseconds holdOffOf(DeviceHandle device);
    // The device's reading started or stopped while it stays attached: the window asks again.
    void tellReadingChanged();
    void forget(DeviceHandle device);
    ReportFraming framingOf(HidDevice& device, const std::string& path);
    void queueReport(DeviceHandle device, const InputReport& report);
    static void stopAll(Readers& readers);

    const std::unique_ptr<HidBackend> backend_;
    Diagnostics diagnostics_;

    // Set while connected; the threads below start after it is set and end before it is reset.
    MessageTarget* window_ = nullptr;
    std::unique_ptr<DeviceChangeNotifier> notifier_;
    std::thread watcher_;

    // Serialises switching reading on and off, SetReadNotify() on the user-interface thread and
    // the watcher's retries, so that a device is never opened twice nor read once switched off.
    // Taken before mutex_, never while holding it.
    std::mutex readNotifyMutex_;

    // Locking rule: mutex_ guards table_ and the reading state below, shared by the
    // user-interface thread, the watcher and the readers. It is never held across a backend
    // call, a message post or a reader's destruction (which waits for its thread, and that
    // thread takes mutex_).
    std::mutex mutex_;
    DeviceTable table_;
    // A reader whose device hung up stays here, ended, until SetReadNotify() replaces it.
    std::map<DeviceHandle, std::unique_ptr<DeviceReader>> readers_;
    std::set<DeviceHandle> unopened_;     // read notification on, but the device could not be opened
    std::set<DeviceHandle> failing_;      // its reads have kept failing, as the window was told
    std::set<DeviceHandle> offered_;      // its reader ended while it stayed attached, as the window was told
    std::map<DeviceHandle, int> hangUps_; // readers in a row that ended before any report
};

} // namespace sensor
