/*
 * Measures the test process through /proc/self and drives the HID layer as its application window
 * would. A test connects, takes messages from the queue in the order they were posted, and reads
 * one report for each ready event. The thread count taken at connection is what teardown compares
 * with after disconnecting, and its presence tells teardown that there is a connection to check.
 */
#include "tests/hid_vm/guest_layer_fixture.h"

#include "sensor/linux/hidraw_backend.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace hid_vm {

namespace {

std::size_t entriesIn(const char* folder) {
    const std::filesystem::directory_iterator entries(folder);
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

} // namespace

std::size_t threadCount() {
    return entriesIn("/proc/self/task");
}

std::set<pid_t> threadIds() {
    std::set<pid_t> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        threads.insert(static_cast<pid_t>(std::stoi(task.path().filename().string())));
    }
    return threads;
}

// The count includes the descriptor that the listing itself holds open on the folder, so compare
// it only with other results of this function.
std::size_t openFileCount() {
    return entriesIn("/proc/self/fd");
}

std::size_t residentKibibytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            // stoul skips the blanks before the number and stops at the unit: "VmRSS:   5120 kB"
            // gives 5120.
            return std::stoul(line.substr(6));
        }
    }
    return 0;
}

bool threadCountReaches(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Only an exact match ends the wait early; a count already below the one wanted runs into the
    // time-out.
    while (threadCount() != count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

bool isEvent(const sensor::WindowMessage& message, std::uint32_t code) {
    return message.number == sensor::kHidEventMessage && message.wParam == code;
}

std::vector<sensor::DeviceHandle> handlesOf(const std::vector<sensor::WindowMessage>& events,
                                            std::uint32_t code) {
    std::vector<sensor::DeviceHandle> handles;
    for (const sensor::WindowMessage& event : events) {
        if (isEvent(event, code)) {
            handles.push_back(event.lParam);
        }
    }
    return handles;
}

std::vector<std::uint8_t> inputReport(std::uint8_t reportId, std::uint8_t dataByte) {
    // ID 0 stands for a device without report IDs: data byte 0x10 goes out as {0x10}, but with ID
    // 1 as {0x01, 0x10}.
    if (reportId == 0) {
        return {dataByte};
    }
    return {reportId, dataByte};
}

GuestLayerTest::GuestLayerTest() : GuestLayerTest(std::make_unique<sensor::HidrawBackend>()) {}

GuestLayerTest::GuestLayerTest(std::unique_ptr<sensor::HidBackend> backend)
    : hid_(std::move(backend), diagnostics_) {}

void GuestLayerTest::TearDown() {
    if (!threadsBeforeConnect_) {
        return;
    }
    hid_.Disconnect();
    // Counted before the wait for the threads, so that a message posted by a thread on its way out
    // also fails the test.
    const std::size_t postedAtDisconnect = queue_.postedCount();
    EXPECT_TRUE(threadCountReaches(*threadsBeforeConnect_, kEventTimeout))
        << "Disconnect left " << threadCount() - *threadsBeforeConnect_ << " threads running";
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(queue_.postedCount(), postedAtDisconnect) << "a message was posted after Disconnect";
    EXPECT_EQ(diagnostics_.str(), expectedDiagnostics_) << "the layer printed";
}

void GuestLayerTest::connect() {
    // Must come before Connect, or the layer's own threads would be counted as there from the
    // start.
    threadsBeforeConnect_ = threadCount();
    hid_.Connect(&queue_);
}

std::vector<sensor::WindowMessage> GuestLayerTest::eventsUntilListChanged() {
    std::vector<sensor::WindowMessage> events;
    // The time-out applies to each message anew, not to the whole wait. When it runs out, the
    // messages taken so far are still returned.
    while (const auto message = queue_.next(kEventTimeout)) {
        events.push_back(*message);
        if (isEvent(*message, sensor::kDeviceListChanged)) {
            return events;
        }
    }
    ADD_FAILURE() << "no device list changed event within the time-out, after " << events.size()
                  << " other messages";
    return events;
}

sensor::DeviceHandle GuestLayerTest::nextEvent(std::uint32_t code) {
    const auto message = queue_.next(kEventTimeout);
    if (!message) {
        ADD_FAILURE() << "no event " << code << " within the time-out";
        return 0;
    }
    // A message of another kind is used up by this check and not put back in the queue.
    if (!isEvent(*message, code)) {
        ADD_FAILURE() << "event " << message->wParam << " came where " << code << " was awaited";
        return 0;
    }
    return message->lParam;
}

void GuestLayerTest::expectFrameRead(sensor::DeviceHandle handle, std::uint8_t reportId) {
    std::array<std::uint8_t, sensor::kMaxInputReportSize> buffer{};
    for (std::size_t index = 0; index < kFrame.size(); ++index) {
        SCOPED_TRACE(::testing::Message() << "report " << index);
        ASSERT_EQ(nextEvent(sensor::kInputReportReady), handle);
        // Overwrites the previous report, so that bytes left from it cannot pass for a new read.
        // Byte 0 is expected to hold the report ID, 0 for a device without one, and byte 1 the
        // data.
        buffer.fill(0xAA);
        ASSERT_TRUE(hid_.Read(handle, buffer));
        EXPECT_EQ(buffer[0], reportId);
        EXPECT_EQ(buffer[1], kFrame[index]);
    }
    EXPECT_FALSE(hid_.Read(handle, buffer)) << "a report is pending that was never sent";
}

} // namespace hid_vm
