// Windows' own reads of a HID device, on the device a test machine declares attached and sending
// the sensor's frames (attached_device.h): skipped without one.
#include "sensor/access/hid_backend.h"
#include "sensor/hid_access.h"
#include "sensor/windows/windows_hid_device.h"
#include "sensor/windows/windows_hid_listing.h"
#include "tests/sensor/attached_device.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace sensor::testing {
namespace {

using namespace std::chrono_literals;

// Generous: the guest machine runs under full emulation.
constexpr auto kReadDeadline = 20s;

class WindowsHidDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<AttachedDevice> declared = declaredAttachedDevice();
        if (!declared) {
            GTEST_SKIP() << "no HID device declared attached (FAIREZR_TEST_ATTACHED_HID_DEVICE)";
        }
        for (const HidDeviceInfo& device : listHidInterfaces()) {
            if (device.vendorId == declared->vendorId && device.productId == declared->productId) {
                OpenResult opened = WindowsHidDevice::open(device.path);
                ASSERT_TRUE(opened.ok()) << opened.failure().reason;
                device_ = std::move(opened.value());
                return;
            }
        }
        FAIL() << "the declared device is not listed";
    }

    // Reads on another thread, so that a read that never ends fails the test instead of
    // hanging it: the read is interrupted at the deadline.
    ReadResult readWithin(std::span<std::uint8_t> buffer) {
        std::future<ReadResult> read = std::async(std::launch::async, [&] { return device_->read(buffer); });
        if (read.wait_for(kReadDeadline) != std::future_status::ready) {
            device_->interrupt();
        }
        return read.get();
    }

    std::unique_ptr<HidDevice> device_;
};

// Every report carries the report ID 0 first, then the data byte: the layer reads it so, and
// the window decodes byte 1. A frame comes whole and in order.
TEST_F(WindowsHidDeviceTest, ReadsTheSensorsReportsWithReportIdZeroFirstAndItsFramesWhole) {
    std::vector<std::uint8_t> dataBytes;
    std::array<std::uint8_t, kMaxInputReportSize> report{};
    // Two frames' worth, so that one whole frame is among them wherever the reading began.
    for (int i = 0; i < 12; ++i) {
        const ReadResult read = readWithin(report);
        ASSERT_TRUE(read.ok()) << read.failure().reason;
        ASSERT_EQ(read.value().size, 2u) << "the report ID and one data byte";
        EXPECT_EQ(report[0], 0u) << "report ID";
        dataBytes.push_back(report[1]);
    }
    const auto end = std::find(dataBytes.begin() + 5, dataBytes.end(), 0xF0);
    ASSERT_NE(end, dataBytes.end()) << "an end of frame after five digits";
    const std::vector<std::uint8_t> frame(end - 5, end + 1);
    const std::vector<int> tags = {0x1, 0x2, 0x3, 0x4, 0x0, 0xF};
    std::vector<int> frameTags;
    for (const std::uint8_t byte : frame) {
        frameTags.push_back(byte >> 4);
    }
    EXPECT_EQ(frameTags, tags) << "five digits in order, then the end of frame";
}

TEST_F(WindowsHidDeviceTest, InterruptEndsAReadAtOnceAndEveryLaterOne) {
    std::array<std::uint8_t, kMaxInputReportSize> report{};
    std::future<bool> interrupted = std::async(std::launch::async, [&] {
        for (;;) {
            const ReadResult read = device_->read(report);
            if (!read.ok()) {
                return read.failure().kind == NoReport::Interrupted;
            }
        }
    });
    device_->interrupt();
    ASSERT_EQ(interrupted.wait_for(kReadDeadline), std::future_status::ready);
    EXPECT_TRUE(interrupted.get());
    const ReadResult later = device_->read(report);
    ASSERT_FALSE(later.ok());
    EXPECT_EQ(later.failure().kind, NoReport::Interrupted);
}

} // namespace
} // namespace sensor::testing
