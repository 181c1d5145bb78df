// The backend of the system the tests run on, as the program makes it, and the access layer on
// it: whatever this machine has attached; no HID device is needed, unless the machine declares
// one (attached_device.h).
#include "sensor/access/system_hid_access.h"
#include "sensor/access/system_hid_backend.h"
#include "tests/sensor/attached_device.h"
#include "tests/support/recording_target.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sensor::testing {
namespace {

using test_support::HidEvent;
using test_support::listChanged;
using test_support::RecordingTarget;

// What the system's backend lists now, started and stopped around the listing.
std::vector<HidDeviceInfo> attachedDevices() {
    const std::unique_ptr<HidBackend> backend = systemHidBackend();
    const fairezr::Result<void> started = backend->init();
    EXPECT_TRUE(started.ok()) << started.failure().reason;
    if (!started) {
        return {};
    }
    std::vector<HidDeviceInfo> devices = backend->enumerate();
    EXPECT_TRUE(backend->exit().ok());
    return devices;
}

TEST(SystemHidBackend, OpeningAMissingDeviceFailsWithTheSystemsReason) {
    const std::unique_ptr<HidBackend> backend = systemHidBackend();
    const fairezr::Result<void> started = backend->init();
    ASSERT_TRUE(started.ok()) << started.failure().reason;
    const OpenResult opened = backend->open("/nonexistent/hidraw");
    ASSERT_FALSE(opened.ok());
    EXPECT_FALSE(opened.failure().reason.empty());
    // Gone where the system tells a missing device apart (Linux's hidraw), Failed where it does not
    // (hidapi on Windows); never a denied access.
    EXPECT_NE(opened.failure().kind, OpenFailure::AccessDenied);
    EXPECT_TRUE(backend->exit().ok());
}

TEST(SystemHidBackend, EnumeratesEachDeviceOnce) {
    const std::vector<HidDeviceInfo> devices = attachedDevices();
    const std::optional<AttachedDevice> declared = declaredAttachedDevice();
    if (devices.empty() && !declared) {
        GTEST_SKIP() << "no HID device on this machine: an empty list has nothing to check";
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_FALSE(devices[i].path.empty());
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            EXPECT_NE(devices[i].path, devices[j].path);
        }
    }
    if (declared) {
        const auto listed = std::count_if(devices.begin(), devices.end(), [&](const HidDeviceInfo& device) {
            return device.vendorId == declared->vendorId && device.productId == declared->productId;
        });
        EXPECT_EQ(listed, 1) << "the attached device, once, with its IDs";
    }
}

// The program's own use, on whatever this machine has attached: Connect's list ends with one
// device list change and Disconnect ends the posting.
TEST(SystemHidAccessOnThisSystem, ConnectEndsWithOneListChangeAndDisconnectEndsIt) {
    RecordingTarget window;
    SystemHidAccess hid(systemHidBackend());

    hid.Connect(&window);
    const std::vector<HidEvent> events = window.waitForEvents(1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), listChanged());
    hid.Disconnect();
    EXPECT_EQ(window.events().size(), events.size());
}

TEST(SystemHidAccessOnThisSystem, ConnectReportsEachAttachedDeviceOnceBeforeTheListChange) {
    if (attachedDevices().empty() && !declaredAttachedDevice()) {
        GTEST_SKIP() << "no HID device on this machine: Connect has nothing to report before the list change";
    }
    RecordingTarget window;
    SystemHidAccess hid(systemHidBackend());

    hid.Connect(&window);
    ASSERT_TRUE(window.waitForEvent(listChanged()));
    const std::vector<HidEvent> events = window.events();
    hid.Disconnect();
    ASSERT_GE(events.size(), 2u) << "a device plugged event for what is attached, then the list change";
    std::set<DeviceHandle> handles;
    for (auto event = events.begin(); event != events.end() - 1; ++event) {
        EXPECT_EQ(event->code, kDevicePlugged);
        EXPECT_NE(event->device, 0u);
        EXPECT_TRUE(handles.insert(event->device).second) << "device " << event->device << " twice";
    }
}

} // namespace
} // namespace sensor::testing
