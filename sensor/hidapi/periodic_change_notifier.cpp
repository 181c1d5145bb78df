/*
 * Each wait lasts one period and returns true, or returns false once stop() has set the flag.
 */
#include "sensor/hidapi/periodic_change_notifier.h"

namespace sensor {

bool PeriodicChangeNotifier::waitForChange() {
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, period_, [this] { return stopRequested_; });
}

void PeriodicChangeNotifier::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    stopped_.notify_all();
}

} // namespace sensor
