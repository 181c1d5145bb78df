/*
 * Times a callable in fractional milliseconds and runs the event loop for a short pause between
 * measurements. An exception from the callable passes through and yields no time.
 */
#include "bench/timed_run.h"

#include "bench/process_events_until.h"

#include <chrono>

double timed(const std::function<void()>& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    processEventsUntil([until] { return std::chrono::steady_clock::now() > until; }, std::chrono::seconds(5));
}
