#pragma once

#include "sensor/access/hid_backend.h"
#include "tests/support/recording_target.h"

#include <future>
#include <gtest/gtest.h>

namespace sensor::testing {

// Waits on another thread for the notifier, stops it from this one, and returns the answer.
inline bool answerAfterStop(DeviceChangeNotifier& notifier) {
    std::future<bool> answer =
        std::async(std::launch::async, [&notifier] { return notifier.waitForChange(); });
    notifier.stop();
    EXPECT_EQ(answer.wait_for(test_support::RecordingTarget::kDeadline), std::future_status::ready)
        << "stop() did not wake it";
    return answer.get();
}

} // namespace sensor::testing
