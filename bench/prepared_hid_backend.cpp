#include "bench/prepared_hid_backend.h"

#include "bench/thread_cpu_time.h"
#include "sensor/hid_access.h"

#include <atomic>

namespace bench {

namespace {

const std::string kSensorPath = "/dev/prepared-wheel-sensor";

class PreparedDevice final : public sensor::HidDevice {
public:
    explicit PreparedDevice(std::shared_ptr<PreparedReports> reports) : reports_(std::move(reports)) {}

    sensor::ReadResult read(std::span<std::uint8_t> buffer) override {
        bool waited = false;
        const std::optional<int> received = reports_->read(buffer, interrupted_, waited);
        if (!received) {
            return sensor::noReport(sensor::NoReport::Interrupted);
        }
        if (*received < 0) {
            return sensor::noReport(sensor::NoReport::Failed,
                                    "the read buffer has no room for the report ID and its byte");
        }
        return sensor::ReceivedReport{static_cast<std::size_t>(*received), waited};
    }
    void interrupt() override {
        interrupted_ = true;
        reports_->wakeReaders();
    }
    fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() override {
        return fairezr::Failure<>{
            "the prepared sensor has no descriptor: its reads start with the report ID"};
    }

private:
    std::shared_ptr<PreparedReports> reports_;
    std::atomic<bool> interrupted_{false};
};

// Nothing ever changes: waits for stop() alone.
class QuietNotifier final : public sensor::DeviceChangeNotifier {
public:
    bool waitForChange() override {
        std::unique_lock lock(mutex_);
        stopWake_.wait(lock, [this] { return stopped_; });
        return false;
    }
    void stop() override {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stopWake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable stopWake_;
    bool stopped_ = false;
};

constexpr std::uint8_t kEndOfFrameTag = 0xF;

} // namespace

PreparedReports::~PreparedReports() {
    finishSending();
}

void PreparedReports::start(std::vector<std::uint8_t> dataBytes, std::chrono::nanoseconds interval) {
    finishSending();
    const Clock::time_point started = Clock::now();
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        dataBytes_ = std::move(dataBytes);
        count = dataBytes_.size();
        next_ = 0;
        sent_ = interval.count() > 0 ? 0 : count;
        sensorCpuTime_ = std::chrono::nanoseconds(0);
        allQueued_ = false;
        departures_.clear();
        departures_.reserve(count / 6 + 1);
    }
    changed_.notify_all();
    if (interval.count() > 0) {
        sensor_ = std::thread(&PreparedReports::send, this, count, interval, started);
    }
}

void PreparedReports::send(std::size_t count, std::chrono::nanoseconds interval, Clock::time_point started) {
    const std::chrono::nanoseconds cpuStarted = threadCpuTime();
    for (std::size_t report = 0; report < count; ++report) {
        // A late report goes at once, so that the pace catches up.
        std::this_thread::sleep_until(started + interval * static_cast<std::int64_t>(report));
        {
            std::lock_guard lock(mutex_);
            sent_ = report + 1;
            if (dataBytes_[report] >> 4 == kEndOfFrameTag) {
                departures_.push_back(Clock::now());
            }
        }
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    sensorCpuTime_ = threadCpuTime() - cpuStarted;
}

std::chrono::nanoseconds PreparedReports::finishSending() {
    if (sensor_.joinable()) {
        sensor_.join();
    }
    std::lock_guard lock(mutex_);
    return sensorCpuTime_;
}

bool PreparedReports::waitUntilAllQueued(std::chrono::seconds deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [this] { return allQueued_; });
}

bool PreparedReports::reading() const {
    std::lock_guard lock(mutex_);
    return reading_;
}

std::vector<Clock::time_point> PreparedReports::endOfFrameDepartures() const {
    std::lock_guard lock(mutex_);
    return departures_;
}

std::optional<int> PreparedReports::read(std::span<std::uint8_t> buffer, const std::atomic<bool>& interrupted,
                                         bool& waited) {
    if (buffer.size() < 2) {
        return -1;
    }
    std::unique_lock lock(mutex_);
    reading_ = true;
    if (next_ == dataBytes_.size() && !allQueued_) {
        // The reader is back for more: the last report it had is queued and posted.
        allQueued_ = true;
        changed_.notify_all();
    }
    waited = next_ == sent_;
    changed_.wait(lock, [&] { return next_ < sent_ || interrupted; });
    if (next_ == sent_) {
        return std::nullopt;
    }
    const std::uint8_t dataByte = dataBytes_[next_++];
    buffer[0] = 0;
    buffer[1] = dataByte;
    return 2;
}

void PreparedReports::wakeReaders() {
    // Under the lock, so that a read about to wait cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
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
    return sensor::OpenResult(std::make_unique<PreparedDevice>(reports_));
}

std::unique_ptr<sensor::DeviceChangeNotifier> PreparedHidBackend::watchChanges(sensor::Diagnostics&) {
    return std::make_unique<QuietNotifier>();
}

} // namespace bench
