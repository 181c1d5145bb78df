#pragma once

#include "sensor/hidapi/hid_backend.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sensor {

// For systems without a device event source: reports a possible change once per period,
// so that the watcher re-enumerates; stop() wakes it at once.
class PeriodicChangeNotifier final : public DeviceChangeNotifier {
public:
    explicit PeriodicChangeNotifier(std::chrono::milliseconds period) : period_(period) {}

    bool waitForChange() override;
    void stop() override;

private:
    const std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopRequested_ = false;
};

} // namespace sensor
