#include "sensor/access/diagnostics.h"
#include "sensor/windows/windows_change_notifier.h"
#include "tests/sensor/answer_after_stop.h"

#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace sensor::testing {
namespace {

TEST(WindowsChangeNotifier, RegistersForHidDevicesAndStopWakesItAtOnce) {
    Diagnostics diagnostics(std::cerr);
    fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> notifier =
        WindowsChangeNotifier::create(diagnostics);
    ASSERT_TRUE(notifier.ok()) << notifier.failure().reason;
    EXPECT_FALSE(answerAfterStop(*notifier.value()));
    EXPECT_FALSE(notifier.value()->waitForChange()) << "stopped for good";
}

// A reader whose device is gone asks the watcher to look. A sensor pulled out and put back
// between two looks keeps its path on Windows, so the list shows no change; when its reader ends
// after the last look, only this wake has the sensor opened again.
TEST(WindowsChangeNotifier, LookAgainWakesAWaiterAtOnce) {
    Diagnostics diagnostics(std::cerr);
    fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> notifier =
        WindowsChangeNotifier::create(diagnostics);
    ASSERT_TRUE(notifier.ok()) << notifier.failure().reason;
    DeviceChangeNotifier& watcher = *notifier.value();
    std::future<bool> answer = std::async(std::launch::async, [&watcher] { return watcher.waitForChange(); });
    watcher.lookAgain();
    const bool woken = answer.wait_for(test_support::RecordingTarget::kDeadline) == std::future_status::ready;
    if (!woken) {
        watcher.stop();
    }
    EXPECT_TRUE(woken) << "lookAgain() did not wake it";
    EXPECT_TRUE(answer.get()) << "a wake to look, not an end";
}

} // namespace
} // namespace sensor::testing
