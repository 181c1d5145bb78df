#pragma once

#include "sensor/access/system_hid_access.h"
#include "sensor/hid_access.h"
#include "tests/sensor/access/synchronised_stream.h"
#include "tests/support/recording_target.h"
#include "tests/support/report_descriptors.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hid_vm {

using namespace std::chrono_literals;
using test_support::RecordingTarget;

// Generous bounds: the guest runs under full emulation, many times slower than the host.
inline constexpr auto kKernelTimeout = 3s;  // the kernel making or opening a hidraw node
inline constexpr auto kEventTimeout = 10s;  // the layer posting the message awaited
inline constexpr auto kQuietPeriod = 300ms; // watched for a message that must not come

using test_support::kDescriptorWithoutReportId;
using test_support::kDescriptorWithReportId1;

// The counter frame of the distance 1234: five digit bytes and the end-of-frame byte.
inline const std::vector<std::uint8_t> kFrame = {0x10, 0x21, 0x32, 0x43, 0x04, 0xF0};

// What /proc/self counts of the test process.
std::size_t threadCount();
std::size_t openFileCount();
std::size_t residentKibibytes();

// The IDs of the process's threads now.
std::set<pid_t> threadIds();

// Whether the process comes down to `count` threads by the deadline: threads end a little
// after they are told to.
bool threadCountReaches(std::size_t count, std::chrono::milliseconds timeout);

bool isEvent(const sensor::WindowMessage& message, std::uint32_t code);
std::vector<sensor::DeviceHandle> handlesOf(const std::vector<sensor::WindowMessage>& events,
                                            std::uint32_t code);

// One input report carrying `dataByte`, with the report ID first when the device has one.
std::vector<std::uint8_t> inputReport(std::uint8_t reportId, std::uint8_t dataByte);

// The project's HID layer, with the test's queue for its application window. Every test
// ends with the layer disconnected, every thread it started ended, no message posted after
// that, and no line of diagnostics but those the test expects: an unplug, however abrupt,
// prints nothing.
class GuestLayerTest : public ::testing::Test {
protected:
    // On the system's backend.
    GuestLayerTest();
    explicit GuestLayerTest(std::unique_ptr<sensor::HidBackend> backend);
    void TearDown() override;

    void connect();

    // The messages up to the next device list changed event, that one included.
    std::vector<sensor::WindowMessage> eventsUntilListChanged();

    // The next message, which must be this event; its device, or 0 when it did not come.
    sensor::DeviceHandle nextEvent(std::uint32_t code);

    // Sends the frame, then takes one input report ready event and one read per report, as
    // the application window does. `Device` has sendInput(span) -> bool.
    template <class Device>
    void expectFrameReadBack(Device& device, sensor::DeviceHandle handle, std::uint8_t reportId) {
        for (const std::uint8_t dataByte : kFrame) {
            ASSERT_TRUE(device.sendInput(inputReport(reportId, dataByte)));
        }
        expectFrameRead(handle, reportId);
    }

    sensor::DeviceHandle sensorHandle() {
        return hid_.GetHandle(sensor::kSensorVendorId, sensor::kSensorProductId);
    }

    RecordingTarget queue_;
    sensor::testing::SynchronisedStream diagnostics_;
    sensor::SystemHidAccess hid_;
    std::optional<std::size_t> threadsBeforeConnect_;
    std::string expectedDiagnostics_; // what the layer is to print, whole lines

private:
    void expectFrameRead(sensor::DeviceHandle handle, std::uint8_t reportId);
};

} // namespace hid_vm
