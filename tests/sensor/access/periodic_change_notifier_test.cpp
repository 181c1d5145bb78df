/*
 * Checks the notifier that wakes its waiter by the clock, and the function that puts it in the
 * place of a system notifier that could not be made.
 */
#include "sensor/access/diagnostics.h"
#include "sensor/access/periodic_change_notifier.h"
#include "tests/sensor/answer_after_stop.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace sensor::testing {
namespace {

using namespace std::chrono_literals;

TEST(PeriodicChangeNotifier, WakesOncePerPeriodUntilStopped) {
    PeriodicChangeNotifier notifier(1ms);
    EXPECT_TRUE(notifier.waitForChange());
    EXPECT_TRUE(notifier.waitForChange());
    notifier.stop();
    EXPECT_FALSE(notifier.waitForChange());
}

TEST(PeriodicChangeNotifier, StopWakesAWaiterAtOnce) {
    PeriodicChangeNotifier notifier(24h);
    // A period of 24 hours cannot run out during the test, so an answer can only come from the
    // stop.
    EXPECT_FALSE(answerAfterStop(notifier));
    EXPECT_FALSE(notifier.waitForChange()) << "stopped for good";
}

// The system's notifier when there is one, silently; otherwise one line with the reason and a
// notifier that looks again without being woken.
TEST(PeriodicChangeNotifier, StandsInForASystemNotifierThatCannotBeHad) {
    std::ostringstream stream;
    Diagnostics diagnostics(stream);
    // Kept for the comparison only: the unique_ptr below takes the object over, and the same
    // address coming back shows that it was passed through.
    PeriodicChangeNotifier* const system = new PeriodicChangeNotifier(24h);
    const std::unique_ptr<DeviceChangeNotifier> kept = systemNotifierOrPeriodic(
        std::unique_ptr<DeviceChangeNotifier>(system), "the system's events", diagnostics);
    EXPECT_EQ(kept.get(), system);
    EXPECT_EQ(stream.str(), "");

    const std::unique_ptr<DeviceChangeNotifier> standIn =
        systemNotifierOrPeriodic(fairezr::Failure<>{"no event source"}, "the system's events", diagnostics);
    EXPECT_EQ(stream.str(), "fairezr: cannot watch the HID devices through the system's events (no event "
                            "source); looking for changes every 400 ms instead\n");
    EXPECT_TRUE(standIn->waitForChange()) << "it wakes by itself";
}

} // namespace
} // namespace sensor::testing
