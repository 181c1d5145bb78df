#pragma once

#include "sensor/access/hid_backend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The wheel sensor of the report path benchmark: reports prepared in advance, sent all at once
// or one every interval, and read by the access layer's reader thread as a kernel device's
// would be: a read waits until a report has been sent. The pace is kept by a thread of the
// sensor's own, the stand-in for the device, whose CPU time is not the program's.
// Shared by the benchmark (UI thread), the sensor's thread and the reader; thread-safe.
class PreparedReports {
public:
    PreparedReports() = default;
    // Waits for the sensor's thread, if it is still sending.
    ~PreparedReports();
    PreparedReports(const PreparedReports&) = delete;
    PreparedReports& operator=(const PreparedReports&) = delete;

    // From now on one report is sent per data byte of `dataBytes`: [report ID 0, byte]. A zero
    // `interval` sends them all at once; otherwise report k is sent at the call's time plus k
    // intervals, by the sensor's thread. The last start() must have been sent whole.
    void start(std::vector<std::uint8_t> dataBytes, std::chrono::nanoseconds interval);

    // Waits until every report of the last start() was read and the reader asked for one
    // more, so that all of them are queued in the access layer. False after `deadline`.
    bool waitUntilAllQueued(std::chrono::seconds deadline);

    // Waits until the sensor's thread has sent every report of the last start(), and gives the
    // CPU time that thread took; zero for reports sent at once.
    std::chrono::nanoseconds finishSending();

    // True once the access layer has opened the device and its reader asked for a report.
    bool reading() const;

    // When the sensor's thread sent each end-of-frame byte (tag 0xF) of the last start(), in
    // order; nothing for reports sent at once.
    std::vector<Clock::time_point> endOfFrameDepartures() const;

    // The device side: waits until a report has been sent or `interrupted` is set (then
    // returns nothing); the report's size, -1 when the buffer cannot hold it. `waited` tells
    // whether no report was waiting when it began.
    std::optional<int> read(std::span<std::uint8_t> buffer, const std::atomic<bool>& interrupted,
                            bool& waited);
    // Wakes the reads in progress, so that they look at their `interrupted` again.
    void wakeReaders();

private:
    void send(std::size_t count, std::chrono::nanoseconds interval, Clock::time_point started);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> dataBytes_;
    std::size_t sent_ = 0; // reports sent so far
    std::size_t next_ = 0; // the next report the reader takes
    bool allQueued_ = true;
    bool reading_ = false;
    std::vector<Clock::time_point> departures_;
    std::thread sensor_;
    std::chrono::nanoseconds sensorCpuTime_{0};
};

// A HID system with one device, the wheel sensor, whose reports come from `reports`; its
// reads start with the report ID, and it never changes.
class PreparedHidBackend final : public sensor::HidBackend {
public:
    explicit PreparedHidBackend(std::shared_ptr<PreparedReports> reports) : reports_(std::move(reports)) {}

    fairezr::Result<void> init() override;
    fairezr::Result<void> exit() override { return {}; }
    std::vector<sensor::HidDeviceInfo> enumerate() override;
    sensor::OpenResult open(const std::string& path) override;
    std::string accessDeniedAdvice() const override { return {}; }
    bool readsStartWithReportId() const override { return true; }
    std::unique_ptr<sensor::DeviceChangeNotifier> watchChanges(sensor::Diagnostics& diagnostics) override;

private:
    std::shared_ptr<PreparedReports> reports_;
};

} // namespace bench
