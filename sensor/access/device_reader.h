#pragma once

#include "sensor/access/hid_backend.h"
#include "sensor/access/input_report.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sensor {

// How the reads of a device begin.
enum class ReportFraming {
    IdFirst, // every read starts with the report ID
    DataOnly // reads carry the data alone: the reader puts report ID 0 in front
};

// Reads the input reports of one open device on a thread of its own, until it is stopped or
// the device is gone. The thread owns the device: it alone reads it, closes it and opens it
// again. A failed read is tried again at once; after kReadsBeforeReopening failures in a row
// the device is opened again, the new one before the old is closed, so that the system keeps
// what the sensor sends meanwhile; a device that cannot be opened again is tried ever less
// often, up to once every kLongestBackOff. The listener is called on that thread.
//
// A device that sends fast is read in gulps. When the report before came less than kRest
// earlier, the reader rests kRest after a report that emptied the system's queue of the device,
// or that it had to wait for where the system does not say; it then takes the reports that came
// meanwhile, which wait in that queue, without waiting for each. It so wakes about once a kRest
// (twice on Windows: at the end of the rest, and at the next report, which it waits for) instead
// of once a report, and a report waits at most kRest more. At the fastest pace of a USB HID
// device, 8000 reports a second, a rest gathers 24, well within the system's queue of the device:
// hidraw's 64 reports; on Windows, where a rest lasts at least a tick of the system's clock (15.6
// ms by default, 125 reports), the 512 that the backend asks for.
class DeviceReader {
public:
    static constexpr std::chrono::microseconds kRest{3000};
    static constexpr int kReadsBeforeReopening = 3;
    static constexpr std::chrono::milliseconds kFirstBackOff{10};
    static constexpr std::chrono::milliseconds kLongestBackOff{1000};
    // Failures that end sooner, as when the device is pulled out and the reader stopped, are
    // not worth a line.
    static constexpr std::chrono::milliseconds kFailureReportDelay{1000};

    struct Listener {
        // Each report, in arrival order.
        std::function<void(const InputReport&)> report;
        // Once per run of failures that has lasted kFailureReportDelay, with the last reason;
        // the reader goes on trying.
        std::function<void(const std::string&)> failing;
        // The first report after failing() was told.
        std::function<void()> recovered;
        // Once per run of failures, once the device was opened again (or could not be), with the
        // last reason: the reports that the old one held are lost.
        std::function<void(const std::string&)> reopened;
        // The device is gone (its node hung up): the thread ends after this.
        std::function<void()> ended;
    };
    // Opens the same device again.
    using Opener = std::function<OpenResult()>;

    // The first read waits `holdOff`, as for a device whose last reader ended before it read
    // anything: the device stays open meanwhile, and the system keeps its reports.
    DeviceReader(std::unique_ptr<HidDevice> device, Opener reopen, ReportFraming framing, Listener listener,
                 std::chrono::milliseconds holdOff);
    // Stops the thread and waits for it.
    ~DeviceReader();
    DeviceReader(const DeviceReader&) = delete;
    DeviceReader& operator=(const DeviceReader&) = delete;

    // Asks the thread to end, without waiting for it: a read in progress is interrupted.
    void requestStop();

    // False once the thread has ended because the device is gone.
    bool running() const;
    // Whether it has read a report.
    bool delivered() const;

private:
    class FailureRun;

    void run(std::unique_ptr<HidDevice> device);
    // After the failed reads: the device opened anew, or none when it cannot be.
    std::unique_ptr<HidDevice> reopenAtOnce(std::unique_ptr<HidDevice> failing, FailureRun& failures);
    // Makes the device the one that requestStop() interrupts; false, once stopping.
    bool adopt(HidDevice* device);
    // Waits the time given, or less when asked to stop; true when asked.
    bool waitForStop(std::chrono::steady_clock::duration time);

    const Opener reopen_;
    const ReportFraming framing_;
    const Listener listener_;
    const std::chrono::milliseconds holdOff_;
    std::atomic<bool> running_{true};
    std::atomic<bool> delivered_{false};

    // Guards the two below: the reader thread sets the open device, requestStop() reads it.
    std::mutex mutex_;
    std::condition_variable stopRequested_;
    HidDevice* openDevice_ = nullptr;
    bool stopping_ = false;

    std::thread thread_; // last: starts once everything it uses exists
};

} // namespace sensor
