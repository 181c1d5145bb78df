#pragma once

#include "hid_backend.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The reports of the wheel sensor in the report path benchmark, prepared in advance and handed
// out by its device's read() on the access layer's reader thread: all at once, or one every
// interval. Shared by the benchmark (UI thread) and the device (reader thread); thread-safe.
class PreparedReports {
public:
    // From now on, read() hands out one report per data byte of `dataBytes`: [report ID 0, byte].
    // A zero `interval` hands them out as fast as they are read; otherwise report k is due at
    // the call's time plus k intervals (a late one goes at once, so the pace catches up).
    void start(std::vector<std::uint8_t> dataBytes, std::chrono::nanoseconds interval);

    // Waits until every report of the last start() was handed out and the reader asked for
    // one more, so that all of them are queued in the access layer. False after `deadline`.
    bool waitUntilAllQueued(std::chrono::seconds deadline);

    // True once the access layer has opened the device and its reader asked for a report.
    bool reading() const;

    // When each end-of-frame byte (tag 0xF) of the last start() left read(), in order.
    std::vector<Clock::time_point> endOfFrameDepartures() const;

    // The device side: waits up to the time-out for one report; its size, 0 when none came in
    // time, -1 when the buffer cannot hold it.
    int read(std::span<std::uint8_t> buffer, int timeoutMilliseconds);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> dataBytes_;
    std::size_t next_ = 0;
    std::chrono::nanoseconds interval_{0};
    Clock::time_point started_;
    bool allQueued_ = true;
    bool reading_ = false;
    std::vector<Clock::time_point> departures_;
};

// A HID system with one device, the wheel sensor, whose reports come from `reports`; its
// reads start with the report ID, and it never changes.
class PreparedHidBackend final : public sensor::HidBackend {
public:
    explicit PreparedHidBackend(std::shared_ptr<PreparedReports> reports) : reports_(std::move(reports)) {}

    bool init(std::string& error) override;
    bool exit() override { return true; }
    std::vector<sensor::HidDeviceInfo> enumerate() override;
    std::unique_ptr<sensor::HidDevice> open(const std::string& path, sensor::OpenError& error) override;
    bool readsStartWithReportId() const override { return true; }
    std::unique_ptr<sensor::DeviceChangeNotifier> watchChanges(sensor::Diagnostics& diagnostics) override;

private:
    std::shared_ptr<PreparedReports> reports_;
};

} // namespace bench
