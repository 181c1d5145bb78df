/*
 * Pumps Qt events by hand between checks of a condition.
 */
#include "bench/process_events_until.h"

#include <QCoreApplication>

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    // Tested before the clock, so `done` wins even past the deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        QCoreApplication::processEvents();
    }
    return true;
}
