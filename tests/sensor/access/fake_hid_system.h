#pragma once

#include "sensor/access/hid_backend.h"
#include "tests/support/report_descriptors.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sensor::testing {

// A HID system in memory for the access layer's tests. The test plugs and pulls out devices,
// sends their input reports and wakes the watcher; backend() gives the layer its view of it.
// Thread-safe: the layer's threads and the test's call it at once. Outlives the backend.
class FakeHidSystem {
public:
    struct Device {
        std::string path;
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        std::optional<std::vector<std::uint8_t>> descriptor = test_support::kDescriptorWithoutReportId;
        // When set, opening fails with it.
        std::optional<fairezr::Failure<OpenFailure>> openFailure;
    };

    static constexpr std::chrono::seconds kDeadline{20};

    // What the backend advises for a device whose access is denied.
    static constexpr const char* kAccessDeniedAdvice = "ask the fake system's administrator";

    // The backend to hand to the access layer; every one shares this system.
    std::unique_ptr<HidBackend> backend();

    // What the system does before the layer connects.
    void setInitError(std::string error);
    void setReadsStartWithReportId(bool startWithId);

    // Changes the enumeration without waking the watcher. Each attach is a new instance of the
    // device, even at the path of one detached before; a detached device is gone to its readers.
    void attach(Device device);
    void detach(const std::string& path);
    // The device's node hangs up, as when its driver is unbound and bound again: whoever has it
    // open finds it gone, and it stays attached as the same instance, to be opened again.
    void hangUp(const std::string& path);
    // Wakes the watcher once, as the system's change event does.
    void notifyChange();
    void plug(Device device);
    void unplug(const std::string& path);

    // Hands a report, as a read returns it, to the device at `path` (dropped if it is gone).
    void send(const std::string& path, std::vector<std::uint8_t> report);
    // The next `count` reads of the device at `path`, whoever opened it, fail with `error`; a
    // negative count fails them until stopFailing().
    void failReads(const std::string& path, std::string error, int count);
    void stopFailing(const std::string& path);
    // From now on, opening the attached device at `path` fails with `failure` (none: it works).
    void setOpenFailure(const std::string& path, std::optional<fairezr::Failure<OpenFailure>> failure);

    int openDevices() const;
    int opens(const std::string& path) const;
    bool started() const;
    bool watching() const;
    int openDevicesAtExit() const;

    // Waits up to kDeadline until `count` devices are open; true when they are.
    bool waitForOpenDevices(int count) const;
    // Waits up to kDeadline until the device at `path` was opened `count` times in all.
    bool waitForOpens(const std::string& path, int count) const;
    // Waits up to kDeadline until `count` enumerations have ended; true when they have.
    bool waitForEnumerations(int count) const;
    int enumerations() const;
    // How often the layer asked its notifier to look again.
    int lookAgains() const;

private:
    class Backend;
    class OpenDevice;
    class Notifier;

    // What a device sends, shared by everything that has it open; gone once it is pulled out.
    struct Channel {
        std::deque<std::vector<std::uint8_t>> reports;
        std::string readError;
        int failingReads = 0; // negative: until stopFailing()
        bool gone = false;
    };
    struct Attached {
        Device device;
        std::string instance;
        std::shared_ptr<Channel> channel;
    };
    Attached* findAttached(const std::string& path);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Attached> attached_;
    std::string initError_;
    bool readsStartWithReportId_ = false;
    bool started_ = false;
    int openDevicesAtExit_ = -1;
    int openDevices_ = 0;
    std::map<std::string, int> opens_;
    int enumerations_ = 0;
    int instances_ = 0;
    bool watching_ = false;
    int pendingChanges_ = 0;
    int lookAgains_ = 0;
};

} // namespace sensor::testing
