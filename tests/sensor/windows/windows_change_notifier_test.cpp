#include "sensor/access/diagnostics.h"
#include "sensor/windows/windows_change_notifier.h"
#include "tests/sensor/answer_after_stop.h"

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

} // namespace
} // namespace sensor::testing
