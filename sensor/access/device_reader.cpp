/*
 * Runs one thread that reads reports from a device, hands them to the listener, and closes and
 * reopens the device when reads fail. run() is a single loop: open a device if there is none,
 * read, then act on a report, a failure, a device gone or an interruption. FailureRun decides what
 * the listener hears of the failures. Other threads reach the loop through requestStop(), and the
 * mutex ties the stop flag to the pointer of the open device, so adopt(nullptr) has to come before
 * a device is closed.
 */
#include "sensor/access/device_reader.h"

#include <algorithm>
#include <span>
#include <utility>

namespace sensor {

// The failures since the last report: the failing() told once when they outlast
// kFailureReportDelay, the reopened() once at the first reopening.
class DeviceReader::FailureRun {
public:
    explicit FailureRun(const Listener& listener) : listener_(listener) {}

    void failed(const std::string& reason) {
        const auto now = std::chrono::steady_clock::now();
        if (!failing_) {
            failing_ = true;
            start_ = now;
        }
        lastReason_ = reason;
        // No timer runs: the delay is checked only when another failure comes. With failures at 0,
        // 400 and 1000 ms, the listener is told at 1000 ms.
        if (!toldFailing_ && now - start_ >= kFailureReportDelay) {
            listener_.failing(reason);
            toldFailing_ = true;
        }
    }

    void reopened() {
        if (!toldReopened_) {
            listener_.reopened(lastReason_);
            toldReopened_ = true;
        }
    }

    // At each report: cheap while nothing failed.
    void ended() {
        if (!failing_) {
            return;
        }
        if (toldFailing_) {
            listener_.recovered();
        }
        failing_ = false;
        toldFailing_ = false;
        toldReopened_ = false;
    }

private:
    const Listener& listener_;
    bool failing_ = false;
    std::chrono::steady_clock::time_point start_{};
    std::string lastReason_;
    bool toldFailing_ = false;
    bool toldReopened_ = false;
};

DeviceReader::DeviceReader(std::unique_ptr<HidDevice> device, Opener reopen, ReportFraming framing,
                           Listener listener, std::chrono::milliseconds holdOff)
    : reopen_(std::move(reopen)), framing_(framing), listener_(std::move(listener)), holdOff_(holdOff),
      openDevice_(device.get()), thread_(&DeviceReader::run, this, std::move(device)) {}

DeviceReader::~DeviceReader() {
    requestStop();
    // The thread uses the members until it ends, so it is joined before they are destroyed. The
    // listener runs on that thread and must not destroy the reader, which would then wait for
    // itself.
    thread_.join();
}

void DeviceReader::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Interrupted under the lock: the reader thread needs the same lock to withdraw the
        // pointer before it closes the device, so the pointer is still good here.
        if (openDevice_ != nullptr) {
            openDevice_->interrupt();
        }
    }
    stopRequested_.notify_all();
}

bool DeviceReader::running() const {
    return running_;
}

bool DeviceReader::delivered() const {
    return delivered_;
}

void DeviceReader::run(std::unique_ptr<HidDevice> device) {
    // With DataOnly the read fills the report from byte 1 on, so 8 bytes of data give a report of
    // size 9.
    const std::size_t idRoom = framing_ == ReportFraming::DataOnly ? 1 : 0;
    FailureRun failures(listener_);
    int failedReads = 0;
    bool reopenedInRun = false;
    std::chrono::milliseconds backOff = kFirstBackOff;
    std::chrono::steady_clock::time_point previousReport;
    if (holdOff_.count() > 0 && waitForStop(holdOff_)) {
        adopt(nullptr);
        return;
    }
    for (;;) {
        if (!device) {
            if (waitForStop(backOff)) {
                break;
            }
            // The waits before each opening go 10, 20, 40 and so on to 640 ms, then stay at 1000.
            // Only a report brings them back to 10: an opening that succeeds is no proof that
            // reads will.
            backOff = std::min(backOff * 2, kLongestBackOff);
            OpenResult reopened = reopen_();
            if (!reopened) {
                failures.failed(reopened.failure().reason);
                continue;
            }
            device = std::move(reopened).value();
            if (!adopt(device.get())) {
                break;
            }
        }
        InputReport report;
        const std::span<std::uint8_t> room = std::span(report.bytes).subspan(idRoom);
        const ReadResult result = device->read(room);
        if (result) {
            failures.ended();
            failedReads = 0;
            reopenedInRun = false;
            backOff = kFirstBackOff;
            report.size = idRoom + std::min(result->size, room.size());
            listener_.report(report);
            if (!delivered_) {
                delivered_ = true;
            }
            const auto now = std::chrono::steady_clock::now();
            const bool fast = now - previousReport < kRest;
            previousReport = now;
            if ((result->waited || result->emptied) && fast && waitForStop(kRest)) {
                break;
            }
        } else if (result.failure().kind == NoReport::Failed) {
            failures.failed(result.failure().reason);
            // The third failure in a row reopens the device at once; three more on the new one
            // close it and start the growing waits.
            if (++failedReads == kReadsBeforeReopening) {
                failedReads = 0;
                if (reopenedInRun) {
                    // Opened again already, to no avail: closed, then opened ever less often.
                    adopt(nullptr);
                    device.reset();
                    continue;
                }
                reopenedInRun = true;
                device = reopenAtOnce(std::move(device), failures);
                if (device && !adopt(device.get())) {
                    break;
                }
            }
        } else if (result.failure().kind == NoReport::Gone) {
            // Cleared before ended() is called, so that a listener that asks running() there
            // already gets false.
            running_ = false;
            adopt(nullptr);
            device.reset();
            listener_.ended();
            return;
        } else {
            break; // interrupted: only requestStop() interrupts
        }
    }
    adopt(nullptr);
}

// The first time in a run of failures: the new one is opened while the old is still open, so that
// no report the sensor sends from now on is lost between the two; those that the old one held are.
std::unique_ptr<HidDevice> DeviceReader::reopenAtOnce(std::unique_ptr<HidDevice> failing,
                                                      FailureRun& failures) {
    OpenResult reopened = reopen_();
    // When a stop was asked for meanwhile, the new device is dropped. The caller then holds none,
    // and its next waitForStop() returns at once and ends the loop.
    if (!adopt(nullptr)) {
        return nullptr;
    }
    failing.reset();
    // Told before a failed opening is noted, so that the listener gets the reason of the failed
    // read.
    failures.reopened();
    if (!reopened) {
        failures.failed(reopened.failure().reason);
        return nullptr;
    }
    return std::move(reopened).value();
}

bool DeviceReader::adopt(HidDevice* device) {
    std::lock_guard lock(mutex_);
    openDevice_ = device;
    // The pointer is set and the flag read under one lock, so a stop is not missed: either
    // requestStop() finds this device and interrupts it, or the caller gets false here.
    return !stopping_;
}

bool DeviceReader::waitForStop(std::chrono::steady_clock::duration time) {
    std::unique_lock lock(mutex_);
    return stopRequested_.wait_for(lock, time, [this] { return stopping_; });
}

} // namespace sensor
