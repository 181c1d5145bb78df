#include "sensor/linux/hidraw_device.h"
#include "tests/support/recording_target.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace sensor::testing {
namespace {

using test_support::RecordingTarget;

// Why a read gave no report; fails the test when it gave one.
NoReport noReportOf(const ReadResult& result) {
    EXPECT_FALSE(result.ok()) << "a report of " << result->size << " bytes";
    return result.ok() ? NoReport::Failed : result.failure().kind;
}

void ignoreSignal(int) {}

// The hidraw reader over a pipe in packet mode, which poll() and read() serve as they serve a
// hidraw node: one write, one report; the writer gone, the device gone.
class HidrawDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::array<int, 2> ends{};
        ASSERT_EQ(pipe2(ends.data(), O_CLOEXEC | O_DIRECT), 0);
        OpenResult adopted = HidrawDevice::adopt(ends[0], "/dev/hidraw4242");
        ASSERT_TRUE(adopted.ok()) << adopted.failure().reason;
        device_ = std::move(adopted).value();
        writer_ = ends[1];
    }

    void TearDown() override { closeWriter(); }

    void send(std::uint8_t byte) { ASSERT_EQ(write(writer_, &byte, 1), 1); }

    void closeWriter() {
        if (writer_ >= 0) {
            close(writer_);
            writer_ = -1;
        }
    }

    // Reads on another thread, which it names in `reader` as it starts.
    std::future<ReadResult> readElsewhere(std::promise<pthread_t>& reader) {
        return std::async(std::launch::async, [this, &reader] {
            reader.set_value(pthread_self());
            return device_->read(buffer_);
        });
    }

    std::unique_ptr<HidDevice> device_;
    std::array<std::uint8_t, 8> buffer_{};
    int writer_ = -1;
};

TEST_F(HidrawDeviceTest, AReportThatComesIsReadAndAClosedWriterIsAGoneDevice) {
    send(0x21);
    const ReadResult first = device_->read(buffer_);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->size, 1u);
    EXPECT_EQ(buffer_[0], 0x21);

    send(0x32);
    closeWriter();
    EXPECT_TRUE(device_->read(buffer_).ok()) << "what came before it went is read";
    EXPECT_EQ(buffer_[0], 0x32);
    EXPECT_EQ(noReportOf(device_->read(buffer_)), NoReport::Gone);
}

// The reader rests once the node's queue is empty: each report says whether it was the last.
TEST_F(HidrawDeviceTest, AReportSaysWhetherItWasTheLastOneWaiting) {
    send(0x21);
    send(0x32);
    const ReadResult first = device_->read(buffer_);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(buffer_[0], 0x21);
    EXPECT_FALSE(first->waited);
    EXPECT_FALSE(first->emptied) << "0x32 was waiting";
    const ReadResult second = device_->read(buffer_);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(buffer_[0], 0x32);
    EXPECT_TRUE(second->emptied);
}

TEST_F(HidrawDeviceTest, InterruptEndsAWaitingReadAndEveryLaterOne) {
    std::promise<pthread_t> reader;
    std::future<ReadResult> result = readElsewhere(reader);
    reader.get_future().wait();
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "nothing came: the read waits";
    device_->interrupt();
    ASSERT_EQ(result.wait_for(RecordingTarget::kDeadline), std::future_status::ready);
    EXPECT_EQ(noReportOf(result.get()), NoReport::Interrupted);
    send(0x21);
    EXPECT_EQ(noReportOf(device_->read(buffer_)), NoReport::Interrupted) << "interrupted for good";
}

// A handler installed without SA_RESTART makes poll() fail with EINTR; the read sits it out.
TEST_F(HidrawDeviceTest, SignalsToTheReadingThreadDoNotEndTheRead) {
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    std::promise<pthread_t> reader;
    std::future<ReadResult> result = readElsewhere(reader);
    const pthread_t thread = reader.get_future().get();
    for (int signal = 0; signal < 50; ++signal) {
        ASSERT_EQ(pthread_kill(thread, SIGUSR1), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    send(0x21);
    ASSERT_EQ(result.wait_for(RecordingTarget::kDeadline), std::future_status::ready);
    const ReadResult read = result.get();
    EXPECT_TRUE(read.ok()) << read.failure().reason;
    EXPECT_EQ(buffer_[0], 0x21);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(HidrawDeviceOpen, AMissingNodeIsGoneWithTheSystemsReason) {
    const OpenResult opened = HidrawDevice::open("/dev/hidraw4242");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.failure().reason, "No such file or directory");
    EXPECT_EQ(opened.failure().kind, OpenFailure::Gone);
}

} // namespace
} // namespace sensor::testing
