// Linux's backend and its udev notifier on this machine.
#include "sensor/access/diagnostics.h"
#include "sensor/linux/hidraw_backend.h"
#include "sensor/linux/udev_change_notifier.h"
#include "tests/sensor/answer_after_stop.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace sensor::testing {
namespace {

using ::testing::HasSubstr;

// Whether this machine has a hidraw node, found without the backend.
bool hidrawNodeAttached() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        if (entry.path().filename().string().starts_with("hidraw")) {
            return true;
        }
    }
    return false;
}

TEST(HidrawBackend, ListsTheMachinesNodes) {
    if (!hidrawNodeAttached()) {
        GTEST_SKIP() << "no hidraw node on this machine: an empty list has nothing to check";
    }
    EXPECT_FALSE(HidrawBackend().enumerate().empty()) << "the system has HID devices";
}

// A hidraw node belongs to root until the package's udev rule gives it to the logged-in user.
TEST(HidrawBackend, AdvisesTheUdevRuleForADeniedAccess) {
    EXPECT_THAT(HidrawBackend().accessDeniedAdvice(), HasSubstr("69-fairezr-sensor.rules"));
}

TEST(UdevChangeNotifier, StopWakesTheMonitorAtOnce) {
    Diagnostics diagnostics(std::cerr);
    fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> notifier = UdevChangeNotifier::create(diagnostics);
    if (!notifier) {
        GTEST_SKIP() << "no udev monitor here: " << notifier.failure().reason;
    }
    EXPECT_FALSE(answerAfterStop(*notifier.value()));
    EXPECT_FALSE(notifier.value()->waitForChange()) << "stopped for good";
}

} // namespace
} // namespace sensor::testing
