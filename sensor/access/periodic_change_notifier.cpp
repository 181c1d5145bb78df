/*
 * Turns a timed wait into reports of possible changes, with two flags under one mutex that cut the
 * wait short.
 */
#include "sensor/access/periodic_change_notifier.h"

#include "sensor/access/diagnostics.h"

#include <utility>

namespace sensor {

bool PeriodicChangeNotifier::waitForChange() {
    std::unique_lock lock(mutex_);
    // The predicate ignores spurious wakeups and sees a request made before the wait; running out
    // the period counts as a possible change too.
    woken_.wait_for(lock, period_, [this] { return stopRequested_ || lookAgainRequested_; });
    // Several requests before this point merge into one; stopRequested_ is never cleared, so every
    // later call returns false at once.
    lookAgainRequested_ = false;
    return !stopRequested_;
}

void PeriodicChangeNotifier::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    woken_.notify_all();
}

void PeriodicChangeNotifier::lookAgain() {
    {
        std::lock_guard lock(mutex_);
        lookAgainRequested_ = true;
    }
    woken_.notify_all();
}

std::unique_ptr<DeviceChangeNotifier>
systemNotifierOrPeriodic(fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> systemNotifier,
                         const std::string& source, Diagnostics& diagnostics) {
    if (systemNotifier) {
        return std::move(systemNotifier).value();
    }
    diagnostics.line("fairezr: cannot watch the HID devices through " + source + " (" +
                     systemNotifier.failure().reason + "); looking for changes every " +
                     std::to_string(PeriodicChangeNotifier::kFallbackPeriod.count()) + " ms instead");
    return std::make_unique<PeriodicChangeNotifier>(PeriodicChangeNotifier::kFallbackPeriod);
}

} // namespace sensor
