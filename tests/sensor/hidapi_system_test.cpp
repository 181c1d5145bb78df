// The parts of the HID access layer that meet this system: hidapi itself, the device
// watchers and the sysfs lookup. No HID device is needed.
#include "hidapi_access.h"
#include "hidapi_backend.h"
#include "hidapi_recording_target.h"
#include "periodic_change_notifier.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#ifdef __linux__
#include "hidraw_sysfs.h"
#include "udev_change_notifier.h"
#endif

namespace sensor::testing {
namespace {

using namespace std::chrono_literals;

// Waits on another thread for the notifier, stops it from this one, and returns the answer.
bool answerAfterStop(DeviceChangeNotifier& notifier) {
    std::future<bool> answer =
        std::async(std::launch::async, [&notifier] { return notifier.waitForChange(); });
    notifier.stop();
    EXPECT_EQ(answer.wait_for(RecordingTarget::kDeadline), std::future_status::ready)
        << "stop() did not wake it";
    return answer.get();
}

TEST(HidapiPeriodicChangeNotifier, WakesOncePerPeriodUntilStopped) {
    PeriodicChangeNotifier notifier(1ms);
    EXPECT_TRUE(notifier.waitForChange());
    EXPECT_TRUE(notifier.waitForChange());
    notifier.stop();
    EXPECT_FALSE(notifier.waitForChange());
}

TEST(HidapiPeriodicChangeNotifier, StopWakesAWaiterAtOnce) {
    PeriodicChangeNotifier notifier(24h);
    EXPECT_FALSE(answerAfterStop(notifier));
    EXPECT_FALSE(notifier.waitForChange()) << "stopped for good";
}

TEST(HidapiBackend, OpeningAMissingDeviceFailsWithHidapisReason) {
    HidapiBackend backend;
    std::string error;
    ASSERT_TRUE(backend.init(error)) << error;
    EXPECT_EQ(backend.open("/nonexistent/hidraw", error), nullptr);
    EXPECT_FALSE(error.empty());
    backend.exit();
}

TEST(HidapiBackend, EnumeratesEachDeviceOnce) {
    HidapiBackend backend;
    std::string error;
    ASSERT_TRUE(backend.init(error)) << error;
    const std::vector<HidDeviceInfo> devices = backend.enumerate();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_FALSE(devices[i].path.empty());
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            EXPECT_NE(devices[i].path, devices[j].path);
        }
    }
    backend.exit();
}

// The program's own use, on whatever this machine has attached.
TEST(HidapiAccessOnThisSystem, ConnectReportsWhatIsAttachedAndDisconnectEndsIt) {
    RecordingTarget window;
    HidapiAccess hid;

    hid.Connect(&window);
    const std::vector<HidEvent> events = window.waitForEvents(1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), listChanged());
    for (auto event = events.begin(); event != events.end() - 1; ++event) {
        EXPECT_EQ(event->code, kDevicePlugged);
        EXPECT_NE(event->device, 0u);
    }
    hid.Disconnect();
    EXPECT_EQ(window.events().size(), events.size());
}

#ifdef __linux__
TEST(HidapiUdevChangeNotifier, StopWakesTheMonitorAtOnce) {
    std::string error;
    const std::unique_ptr<UdevChangeNotifier> notifier = UdevChangeNotifier::create(error);
    if (!notifier) {
        GTEST_SKIP() << "no udev monitor here: " << error;
    }
    EXPECT_FALSE(answerAfterStop(*notifier));
    EXPECT_FALSE(notifier->waitForChange()) << "stopped for good";
}

TEST(HidapiHidrawSysfs, OnlyAHidrawNodeNameGoesIntoTheSysfsPath) {
    const struct {
        const char* devicePath;
        std::optional<std::string> file;
    } cases[] = {
        {"/dev/hidraw0", "/sys/class/hidraw/hidraw0/device/report_descriptor"},
        {"/dev/hidraw12", "/sys/class/hidraw/hidraw12/device/report_descriptor"},
        {"/dev/hidraw", std::nullopt},
        {"/dev/hidraw1x", std::nullopt},
        {"/dev/hidraw1/../../../etc/passwd", std::nullopt},
        {"/dev/hidraw/1", std::nullopt},
        {"/tmp/dev/hidraw1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(hidrawReportDescriptorFile(row.devicePath), row.file) << row.devicePath;
    }
}

TEST(HidapiHidrawSysfs, AMissingNodeHasNoDescriptorAndSaysWhichFile) {
    std::string error;
    EXPECT_EQ(readHidrawReportDescriptor("/dev/hidraw4242", error), std::nullopt);
    EXPECT_NE(error.find("/sys/class/hidraw/hidraw4242/device/report_descriptor"), std::string::npos)
        << error;
}
#endif

} // namespace
} // namespace sensor::testing
