/*
 * Feeds prepared reports through a packet-mode pipe to the hidraw reader and counts them on the
 * way. start() launches a thread that writes one two-byte report per data byte, while open() hands
 * the reader a duplicate of the pipe's reading end, wrapped so that its reads are counted. The
 * read that begins once the count equals the total wakes waitUntilAllRead(). The thread's
 * departures and CPU time are published when it ends, so finishSending() comes before
 * endOfFrameDepartures().
 */
#include "bench/prepared_hid_backend.h"

#include "bench/thread_cpu_time.h"
#include "sensor/hid_access.h"
#include "sensor/linux/hidraw_device.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bench {

namespace {

const std::string kSensorPath = "/dev/prepared-wheel-sensor";
// A hidraw node's queue: the kernel keeps 64 reports per reader.
constexpr int kNodeReports = 64;

// The real HidrawDevice on the prepared node, with the reads counted for the benchmark.
class CountedDevice final : public sensor::HidDevice {
public:
    CountedDevice(std::unique_ptr<sensor::HidDevice> device, std::shared_ptr<PreparedReports> reports)
        : device_(std::move(device)), reports_(std::move(reports)) {}

    sensor::ReadResult read(std::span<std::uint8_t> buffer) override {
        reports_->readBegins();
        sensor::ReadResult result = device_->read(buffer);
        // A failed read leaves the count alone, so the total is reached by delivered reports only.
        if (result) {
            reports_->reportRead();
        }
        return result;
    }
    void interrupt() override { device_->interrupt(); }
    fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() override {
        return fairezr::Failure<>{
            "the prepared sensor has no descriptor: its reads start with the report ID"};
    }

private:
    std::unique_ptr<sensor::HidDevice> device_;
    std::shared_ptr<PreparedReports> reports_;
};

// Nothing ever changes: waits for stop(), or a look again that the layer asks for.
class QuietNotifier final : public sensor::DeviceChangeNotifier {
public:
    bool waitForChange() override {
        std::unique_lock lock(mutex_);
        // The flags are tested before sleeping, so a stop() or lookAgain() that came earlier is
        // not missed.
        wake_.wait(lock, [this] { return stopped_ || lookAgain_; });
        // One request gives one wake-up, whereas stopped_ stays set and makes later waits return
        // false at once.
        lookAgain_ = false;
        return !stopped_;
    }
    void stop() override {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
    }
    void lookAgain() override {
        {
            std::lock_guard lock(mutex_);
            lookAgain_ = true;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool lookAgain_ = false;
};

constexpr std::uint8_t kEndOfFrameTag = 0xF;

} // namespace

std::shared_ptr<PreparedReports> PreparedReports::create(std::string& failure) {
    // Packet mode: each write is one report, each read takes one, as with hidraw.
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_DIRECT | O_CLOEXEC) != 0) {
        failure = std::string("a pipe in packet mode for the prepared sensor: ") + std::strerror(errno);
        return nullptr;
    }
    // A report takes a page of the pipe: 64 pages hold what hidraw's queue holds.
    if (fcntl(ends[1], F_SETPIPE_SZ, kNodeReports * static_cast<int>(sysconf(_SC_PAGESIZE))) < 0) {
        failure = std::string("sizing the prepared sensor's pipe: ") + std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return nullptr;
    }
    return std::shared_ptr<PreparedReports>(new PreparedReports(ends[0], ends[1]));
}

PreparedReports::~PreparedReports() {
    // The thread writes to sensorEnd_, so it must have ended before the descriptors close.
    finishSending();
    close(sensorEnd_);
    close(node_);
}

void PreparedReports::start(std::vector<std::uint8_t> dataBytes, std::chrono::nanoseconds interval) {
    // send() reads dataBytes_ without the lock, so the previous thread is joined before the bytes
    // are replaced.
    finishSending();
    const Clock::time_point started = Clock::now();
    {
        std::lock_guard lock(mutex_);
        dataBytes_ = std::move(dataBytes);
        departures_.clear();
        departures_.reserve(dataBytes_.size() / 6 + 1);
        sensorCpuTime_ = std::chrono::nanoseconds(0);
    }
    read_ = 0;
    total_ = dataBytes_.size();
    // Cleared last: a reader that calls readBegins() during this reset skips the comparison while
    // the flag is true, and so cannot take the previous run's equal counts for the end of this
    // one.
    allReadSeen_ = false;
    sensor_ = std::thread(&PreparedReports::send, this, interval, started);
}

void PreparedReports::send(std::chrono::nanoseconds interval, Clock::time_point started) {
    const std::chrono::nanoseconds cpuStarted = threadCpuTime();
    // Gathered locally and handed over at the end, so that no lock is taken between reports.
    std::vector<Clock::time_point> departures;
    departures.reserve(dataBytes_.size() / 6 + 1);
    for (std::size_t report = 0; report < dataBytes_.size(); ++report) {
        if (interval.count() > 0) {
            // A late report goes at once, so that the pace catches up.
            std::this_thread::sleep_until(started + interval * static_cast<std::int64_t>(report));
        }
        const std::array<std::uint8_t, 2> bytes{0, dataBytes_[report]};
        // The tag is the high four bits: 0xF3 ends a frame, 0x73 does not. The clock is read
        // before the write, so a wait for room in the pipe counts as part of the frame's latency.
        if (dataBytes_[report] >> 4 == kEndOfFrameTag) {
            departures.push_back(Clock::now());
        }
        ssize_t written = 0;
        // A signal can interrupt a write that waits for room; without the retry that report would
        // be missing and the count would never reach the total.
        do {
            written = write(sensorEnd_, bytes.data(), bytes.size());
        } while (written < 0 && errno == EINTR);
    }
    std::lock_guard lock(mutex_);
    departures_ = std::move(departures);
    sensorCpuTime_ = threadCpuTime() - cpuStarted;
}

// Blocks until the pipe has taken every report, so a run longer than the pipe's 64 needs a reader
// meanwhile. A repeated call finds no thread to join and gives the same time again; before the
// first start() it is zero.
std::chrono::nanoseconds PreparedReports::finishSending() {
    if (sensor_.joinable()) {
        sensor_.join();
    }
    std::lock_guard lock(mutex_);
    return sensorCpuTime_;
}

bool PreparedReports::waitUntilAllRead(std::chrono::seconds deadline) {
    std::unique_lock lock(mutex_);
    // The flag starts out true, so before the first start() this returns at once.
    return allRead_.wait_for(lock, deadline, [this] { return allReadSeen_.load(); });
}

std::vector<Clock::time_point> PreparedReports::endOfFrameDepartures() const {
    std::lock_guard lock(mutex_);
    return departures_;
}

int PreparedReports::openNode() const {
    // The duplicate refers to the same pipe end: closing it leaves node_ open, but two readers at
    // once would share out the reports between them.
    return fcntl(node_, F_DUPFD_CLOEXEC, 0);
}

void PreparedReports::readBegins() {
    reading_ = true;
    // The reader is back for more: the last report it had is handed on.
    if (!allReadSeen_ && read_ == total_) {
        {
            // Although the flag is atomic, it is set under the mutex: otherwise it could change
            // between the waiter's test and its sleep, and the notification would be lost.
            std::lock_guard lock(mutex_);
            allReadSeen_ = true;
        }
        allRead_.notify_all();
    }
}

fairezr::Result<void> PreparedHidBackend::init() {
    return {};
}

std::vector<sensor::HidDeviceInfo> PreparedHidBackend::enumerate() {
    return {{kSensorPath,
             {},
             static_cast<std::uint16_t>(sensor::kSensorVendorId),
             static_cast<std::uint16_t>(sensor::kSensorProductId)}};
}

sensor::OpenResult PreparedHidBackend::open(const std::string& path) {
    if (path != kSensorPath) {
        return fairezr::Failure<sensor::OpenFailure>{sensor::OpenFailure::Failed, "no such device"};
    }
    const int node = reports_->openNode();
    if (node < 0) {
        return fairezr::Failure<sensor::OpenFailure>{sensor::OpenFailure::Failed, std::strerror(errno)};
    }
    sensor::OpenResult opened = sensor::HidrawDevice::adopt(node, kSensorPath);
    if (!opened) {
        return opened;
    }
    // The device shares ownership of the reports, so the pipe and its counts last as long as it is
    // open.
    return sensor::OpenResult(std::make_unique<CountedDevice>(std::move(opened).value(), reports_));
}

std::unique_ptr<sensor::DeviceChangeNotifier> PreparedHidBackend::watchChanges(sensor::Diagnostics&) {
    return std::make_unique<QuietNotifier>();
}

} // namespace bench
