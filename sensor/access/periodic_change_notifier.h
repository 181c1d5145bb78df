#pragma once

#include "sensor/access/hid_backend.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace sensor {

class Diagnostics;

// For systems without a device event source: reports a possible change once per period,
// so that the watcher re-enumerates; stop() and lookAgain() wake it at once.
class PeriodicChangeNotifier final : public DeviceChangeNotifier {
public:
    // The period where the system's own notifier cannot be had.
    static constexpr std::chrono::milliseconds kFallbackPeriod{400};

    explicit PeriodicChangeNotifier(std::chrono::milliseconds period) : period_(period) {}

    bool waitForChange() override;
    void stop() override;
    void lookAgain() override;

private:
    const std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool stopRequested_ = false;
    bool lookAgainRequested_ = false;
};

// The system's notifier, made from `source` (udev, the device notifications), when it could be;
// otherwise one line on `diagnostics` says why, and a notifier wakes every kFallbackPeriod.
std::unique_ptr<DeviceChangeNotifier>
systemNotifierOrPeriodic(fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> systemNotifier,
                         const std::string& source, Diagnostics& diagnostics);

} // namespace sensor
