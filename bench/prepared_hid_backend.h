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
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The wheel sensor of the report path benchmarks, as the kernel hands it to a program: a node
// whose every read gives one report and that poll() serves, here a pipe in packet mode
// (O_DIRECT) that holds 64 reports, as a hidraw node's queue does. Reports are prepared in
// advance and written by a thread of the sensor's own, the stand-in for the device, whose CPU
// time is no part of the program's: all at once (as fast as the pipe takes them) or one every
// interval. The node is read by whoever opens it: the access layer's real HidrawDevice, or a
// floor's own reader. Thread-safe.
class PreparedReports {
public:
    // A new sensor; nothing, with `failure` set, when the pipe cannot be made.
    static std::shared_ptr<PreparedReports> create(std::string& failure);
    // Waits for the sensor's thread, if it is still sending.
    ~PreparedReports();
    PreparedReports(const PreparedReports&) = delete;
    PreparedReports& operator=(const PreparedReports&) = delete;

    // From now on one report is sent per data byte of `dataBytes`: [report ID 0, byte]. A zero
    // `interval` sends them all as fast as the node takes them; otherwise report k is sent at the
    // call's time plus k intervals. The last start() must have been sent whole.
    void start(std::vector<std::uint8_t> dataBytes, std::chrono::nanoseconds interval);

    // Waits until every report of the last start() was read off the node and its reader asked
    // for one more, so that all of them are handed on. False after `deadline`.
    bool waitUntilAllRead(std::chrono::seconds deadline);

    // Waits until the sensor's thread has sent every report of the last start(), and gives the
    // CPU time that thread took.
    std::chrono::nanoseconds finishSending();

    // True once a reader asked for a report.
    bool reading() const { return reading_; }

    // When the sensor's thread sent each end-of-frame byte (tag 0xF) of the last start(), in
    // order.
    std::vector<Clock::time_point> endOfFrameDepartures() const;

    // The node's reading end, a descriptor of its own for the caller to close; -1 when it cannot
    // be had.
    int openNode() const;

    // The reader's side, for the counts above: a read begins, a report was read.
    void readBegins();
    void reportRead() { ++read_; }

private:
    PreparedReports(int node, int sensorEnd) : node_(node), sensorEnd_(sensorEnd) {}
    void send(std::chrono::nanoseconds interval, Clock::time_point started);

    const int node_;      // the reading end
    const int sensorEnd_; // the sensor's end

    mutable std::mutex mutex_;
    std::condition_variable allRead_;
    std::vector<std::uint8_t> dataBytes_; // the sensor's thread's alone while it sends
    std::vector<Clock::time_point> departures_;
    std::thread sensor_;
    std::chrono::nanoseconds sensorCpuTime_{0};

    std::atomic<std::size_t> total_{0};
    std::atomic<std::size_t> read_{0};
    std::atomic<bool> allReadSeen_{true};
    std::atomic<bool> reading_{false};
};

// A HID system with one device, the wheel sensor, read through the real HidrawDevice on the
// node of `reports`; its reads start with the report ID, and it never changes.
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
