#include "prepared_hid_backend.h"

#include "device_event_hook.h"

#include <atomic>

namespace bench {

namespace {

const std::string kSensorPath = "/dev/prepared-wheel-sensor";

class PreparedDevice final : public sensor::HidDevice {
public:
    explicit PreparedDevice(std::shared_ptr<PreparedReports> reports) : reports_(std::move(reports)) {}

    // Waits for the reports in slices, to notice an interruption.
    ReadResult read(std::span<std::uint8_t> buffer) override {
        while (!interrupted_) {
            const int received = reports_->read(buffer, kSliceMilliseconds);
            if (received > 0) {
                return ReadResult::report(static_cast<std::size_t>(received));
            }
            if (received < 0) {
                return ReadResult::failed("the read buffer has no room for the report ID and its byte");
            }
        }
        return ReadResult::interrupted();
    }
    void interrupt() override { interrupted_ = true; }
    std::optional<std::vector<std::uint8_t>> reportDescriptor(std::string& error) override {
        error = "the prepared sensor has no descriptor: its reads start with the report ID";
        return std::nullopt;
    }

private:
    static constexpr int kSliceMilliseconds = 50;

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

void PreparedReports::start(std::vector<std::uint8_t> dataBytes, std::chrono::nanoseconds interval) {
    {
        std::lock_guard lock(mutex_);
        dataBytes_ = std::move(dataBytes);
        next_ = 0;
        interval_ = interval;
        started_ = Clock::now();
        allQueued_ = false;
        departures_.clear();
        departures_.reserve(dataBytes_.size() / 6 + 1);
    }
    changed_.notify_all();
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

int PreparedReports::read(std::span<std::uint8_t> buffer, int timeoutMilliseconds) {
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    if (buffer.size() < 2) {
        return -1;
    }
    std::unique_lock lock(mutex_);
    reading_ = true;
    for (;;) {
        if (next_ == dataBytes_.size()) {
            // The reader is back for more: the last report it had is queued and posted.
            if (!allQueued_) {
                allQueued_ = true;
                changed_.notify_all();
            }
            if (!changed_.wait_until(lock, giveUp, [this] { return next_ < dataBytes_.size(); })) {
                return 0;
            }
            continue;
        }
        const Clock::time_point due = started_ + interval_ * static_cast<std::int64_t>(next_);
        if (interval_.count() > 0 && Clock::now() < due) {
            if (due > giveUp) {
                changed_.wait_until(lock, giveUp);
                return 0;
            }
            changed_.wait_until(lock, due);
            continue;
        }
        const std::uint8_t dataByte = dataBytes_[next_++];
        if (dataByte >> 4 == kEndOfFrameTag) {
            departures_.push_back(Clock::now());
        }
        buffer[0] = 0;
        buffer[1] = dataByte;
        return 2;
    }
}

bool PreparedHidBackend::init(std::string&) {
    return true;
}

std::vector<sensor::HidDeviceInfo> PreparedHidBackend::enumerate() {
    return {{kSensorPath,
             {},
             static_cast<std::uint16_t>(sensor::kSensorVendorId),
             static_cast<std::uint16_t>(sensor::kSensorProductId)}};
}

std::unique_ptr<sensor::HidDevice> PreparedHidBackend::open(const std::string& path,
                                                            sensor::OpenError& error) {
    if (path != kSensorPath) {
        error = {.reason = "no such device", .accessDenied = false};
        return nullptr;
    }
    return std::make_unique<PreparedDevice>(reports_);
}

std::unique_ptr<sensor::DeviceChangeNotifier> PreparedHidBackend::watchChanges(sensor::Diagnostics&) {
    return std::make_unique<QuietNotifier>();
}

} // namespace bench
