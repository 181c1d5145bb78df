// The parts of the HID access layer that meet this system: hidapi itself, the device
// watchers and the sysfs lookup. No HID device is needed.
#include "sensor/hidapi/diagnostics.h"
#include "sensor/hidapi/hidapi_access.h"
#include "sensor/hidapi/hidapi_backend.h"
#include "sensor/hidapi/periodic_change_notifier.h"
#include "tests/support/recording_target.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifdef __linux__
#include "sensor/hidapi/hidraw_device.h"
#include "sensor/hidapi/hidraw_sysfs.h"
#include "sensor/hidapi/udev_change_notifier.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#endif
#ifdef _WIN32
#include "sensor/hidapi/windows_change_notifier.h"
#endif

namespace sensor::testing {
namespace {

using test_support::HidEvent;
using test_support::listChanged;
using test_support::RecordingTarget;

using namespace std::chrono_literals;

// Whether this machine has a HID device, for the tests that look at what is attached: on Linux
// a hidraw node, found without hidapi; elsewhere whatever hidapi lists.
bool hidDeviceAttached() {
#ifdef __linux__
    // The error_code overload keeps a missing or unreadable /dev from throwing here: the iterator
    // then starts at its end, the loop body does not run and the answer is false.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        if (entry.path().filename().string().starts_with("hidraw")) {
            return true;
        }
    }
    return false;
#else
    // A backend that does not start counts as no device, so the tests asking here are skipped
    // rather than failed.
    HidapiBackend backend;
    std::string error;
    if (!backend.init(error)) {
        return false;
    }
    // The answer is taken while hidapi is still initialised; exit() then closes this use before
    // the calling test sets up its own backend.
    const bool any = !backend.enumerate().empty();
    backend.exit();
    return any;
#endif
}

// Waits on another thread for the notifier, stops it from this one, and returns the answer.
bool answerAfterStop(DeviceChangeNotifier& notifier) {
    // std::launch::async forces a real thread. Under the default policy the call could be
    // deferred, and wait_for() would then report deferred instead of ready. Nothing orders stop()
    // after the start of the wait, so the notifier must give the same answer when the stop comes
    // first.
    std::future<bool> answer =
        std::async(std::launch::async, [&notifier] { return notifier.waitForChange(); });
    notifier.stop();
    // ASSERT_EQ cannot be used in a function that returns a value. After a timeout the failure is
    // recorded, but get() below still blocks until the waiter returns.
    EXPECT_EQ(answer.wait_for(RecordingTarget::kDeadline), std::future_status::ready)
        << "stop() did not wake it";
    return answer.get();
}

TEST(HidapiPeriodicChangeNotifier, WakesOncePerPeriodUntilStopped) {
    // The period is short so that two full waits cost about 2 ms; both must end with true, and the
    // wait after stop() with false.
    PeriodicChangeNotifier notifier(1ms);
    EXPECT_TRUE(notifier.waitForChange());
    EXPECT_TRUE(notifier.waitForChange());
    notifier.stop();
    EXPECT_FALSE(notifier.waitForChange());
}

TEST(HidapiPeriodicChangeNotifier, StopWakesAWaiterAtOnce) {
    // A day is far beyond the 20 second deadline, so a wait that ends in time can have been ended
    // by stop() and not by the period.
    PeriodicChangeNotifier notifier(24h);
    EXPECT_FALSE(answerAfterStop(notifier));
    EXPECT_FALSE(notifier.waitForChange()) << "stopped for good";
}

TEST(HidapiBackend, OpeningAMissingDeviceFailsWithTheSystemsReason) {
    HidapiBackend backend;
    std::string error;
    ASSERT_TRUE(backend.init(error)) << error;
    OpenError openError;
    // The path exists on no system, so the failure must carry a reason yet not be marked as denied
    // access, which is a different case for the caller.
    EXPECT_EQ(backend.open("/nonexistent/hidraw", openError), nullptr);
    EXPECT_FALSE(openError.reason.empty());
    EXPECT_FALSE(openError.accessDenied);
    EXPECT_TRUE(backend.exit());
}

TEST(HidapiBackend, EnumeratesEachDeviceOnce) {
    if (!hidDeviceAttached()) {
        GTEST_SKIP() << "no HID device on this machine: an empty list has nothing to check";
    }
    HidapiBackend backend;
    std::string error;
    ASSERT_TRUE(backend.init(error)) << error;
    const std::vector<HidDeviceInfo> devices = backend.enumerate();
    EXPECT_FALSE(devices.empty()) << "the system has HID devices";
    // Compares each pair once: with three devices, 0-1, 0-2 and 1-2. A path listed twice would
    // fail, whatever its position in the list.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_FALSE(devices[i].path.empty());
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            EXPECT_NE(devices[i].path, devices[j].path);
        }
    }
    EXPECT_TRUE(backend.exit());
}

// The program's own use, on whatever this machine has attached: Connect's list ends with one
// device list change and Disconnect ends the posting.
TEST(HidapiAccessOnThisSystem, ConnectEndsWithOneListChangeAndDisconnectEndsIt) {
    // The window is declared before the access object and so destroyed after it; a post made while
    // the access object is torn down still finds a live window.
    RecordingTarget window;
    HidapiAccess hid;

    hid.Connect(&window);
    const std::vector<HidEvent> events = window.waitForEvents(1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), listChanged());
    hid.Disconnect();
    EXPECT_EQ(window.events().size(), events.size());
}

TEST(HidapiAccessOnThisSystem, ConnectReportsEachAttachedDeviceOnceBeforeTheListChange) {
    if (!hidDeviceAttached()) {
        GTEST_SKIP() << "no HID device on this machine: Connect has nothing to report before the list change";
    }
    RecordingTarget window;
    HidapiAccess hid;

    hid.Connect(&window);
    // Waiting for the list change itself, not for a number of events, makes the copy taken next
    // hold every event posted before it, however many devices are attached.
    ASSERT_TRUE(window.waitForEvent(listChanged()));
    const std::vector<HidEvent> events = window.events();
    hid.Disconnect();
    // At least two events are needed for the loop below to check anything: its range leaves out
    // the last event, the list change.
    ASSERT_GE(events.size(), 2u) << "a device plugged event for what is attached, then the list change";
    std::set<DeviceHandle> handles;
    for (auto event = events.begin(); event != events.end() - 1; ++event) {
        EXPECT_EQ(event->code, kDevicePlugged);
        EXPECT_NE(event->device, 0u);
        // insert() returns false in second for a handle already in the set, which is how a device
        // reported twice shows up.
        EXPECT_TRUE(handles.insert(event->device).second) << "device " << event->device << " twice";
    }
}

#ifdef _WIN32
TEST(HidapiWindowsChangeNotifier, RegistersForHidDevicesAndStopWakesItAtOnce) {
    Diagnostics diagnostics(std::cerr);
    std::string error;
    const std::unique_ptr<WindowsChangeNotifier> notifier = WindowsChangeNotifier::create(diagnostics, error);
    ASSERT_NE(notifier, nullptr) << error;
    EXPECT_FALSE(answerAfterStop(*notifier));
    EXPECT_FALSE(notifier->waitForChange()) << "stopped for good";
}
#endif

#ifdef __linux__
TEST(HidapiUdevChangeNotifier, StopWakesTheMonitorAtOnce) {
    Diagnostics diagnostics(std::cerr);
    std::string error;
    const std::unique_ptr<UdevChangeNotifier> notifier = UdevChangeNotifier::create(diagnostics, error);
    // A machine may offer no udev monitor, as in some containers; that says nothing about stopping
    // one, so the test is skipped with the reason.
    if (!notifier) {
        GTEST_SKIP() << "no udev monitor here: " << error;
    }
    EXPECT_FALSE(answerAfterStop(*notifier));
    EXPECT_FALSE(notifier->waitForChange()) << "stopped for good";
}

// A path is accepted when it is exactly /dev/hidraw followed by digits. No digits, a trailing
// letter, a further path part or another folder in front gives nullopt, so text such as ../ cannot
// lead the lookup out of the sysfs folder.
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
    // The message must name the sysfs file that was tried, not just the device path that was
    // passed in.
    EXPECT_NE(error.find("/sys/class/hidraw/hidraw4242/device/report_descriptor"), std::string::npos)
        << error;
}

// A hidraw class folder as sysfs shows it, in a temporary folder: each node folder has its
// device number in `dev` and a `device` link to its HID device, whose uevent gives HID_ID.
class HidrawClassFolder {
public:
    // The process id keeps test processes running side by side out of each other's folder.
    // Clearing the folder first removes what an earlier process with the same id may have left
    // behind.
    HidrawClassFolder()
        : root_(std::filesystem::temp_directory_path() / ("fairezr-hidraw-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(classFolder());
    }
    ~HidrawClassFolder() { std::filesystem::remove_all(root_); }
    // Two objects with one root_ would both delete the folder, the first while the other still
    // uses it.
    HidrawClassFolder(const HidrawClassFolder&) = delete;
    HidrawClassFolder& operator=(const HidrawClassFolder&) = delete;

    // The right side has to stay relative: with a leading slash, operator/ would drop root_ and
    // yield the real path from the root.
    std::filesystem::path classFolder() const { return root_ / "class/hidraw"; }

    // A node folder; each part left empty is missing, as when the device goes while the list
    // is made.
    void addNode(const std::string& node, const std::string& deviceNumber, const std::string& hidDevice,
                 const std::string& uevent) const {
        const std::filesystem::path folder = classFolder() / node;
        std::filesystem::create_directories(folder);
        if (!deviceNumber.empty()) {
            // The temporary stream is closed at the end of the statement, so the content is in the
            // file before the test reads it.
            std::ofstream(folder / "dev") << deviceNumber << "\n";
        }
        // Without a HID device name there is no link either, and the uevent text is not used.
        if (!hidDevice.empty()) {
            const std::filesystem::path device = root_ / "devices" / hidDevice;
            std::filesystem::create_directories(device);
            if (!uevent.empty()) {
                // HID_ID stands between two other lines, so the lookup has to find it by its key
                // and not by its position.
                std::ofstream(device / "uevent") << "DRIVER=hid-generic\n" << uevent << "\nHID_NAME=test\n";
            }
            // The link points to a folder named after the HID device; that name is the second half
            // of the instance the listing test expects.
            std::filesystem::create_directory_symlink(device, folder / "device");
        }
    }

private:
    std::filesystem::path root_;
};

// The fields of HidDeviceInfo that the listing test compares, gathered in a type with its own
// equality.
struct ListedNode {
    std::string path;
    std::string instance;
    std::uint16_t vendorId;
    std::uint16_t productId;
    bool operator==(const ListedNode&) const = default;
};

// Keeps the order listHidrawNodes() returns, so comparing the vectors checks the order as well as
// the content.
std::vector<ListedNode> listed(const std::filesystem::path& classFolder) {
    std::vector<ListedNode> nodes;
    for (const HidDeviceInfo& device : listHidrawNodes(classFolder)) {
        nodes.push_back({device.path, device.instance, device.vendorId, device.productId});
    }
    return nodes;
}

TEST(HidapiHidrawSysfs, ListsTheWholeNodesOfTheListedBusesInTheOrderOfTheirNumbers) {
    const HidrawClassFolder sysfs;
    const struct {
        const char* node;
        const char* deviceNumber;
        const char* hidDevice;
        const char* uevent;
    } nodes[] = {
        {"hidraw10", "243:10", "0003:04D8:0000.000C", "HID_ID=0003:000004D8:00000000"}, // USB
        {"hidraw3", "243:3", "0005:046D:B01A.0003", "HID_ID=0005:0000046D:0000B01A"},   // Bluetooth
        {"hidraw1", "243:1", "0018:04F3:3282.0001", "HID_ID=0018:000004F3:00003282"},   // I2C
        {"hidraw2", "243:2", "0006:1234:5678.0002", "HID_ID=0006:00001234:00005678"},   // virtual
        {"hidraw4", "243:4", "", ""},                                                   // its device has gone
        {"hidraw5", "", "0003:04D8:0000.0005", "HID_ID=0003:000004D8:00000000"},        // its number too
        {"hidraw6", "243:6", "0003:04D8:0000.0006", ""},                                // no uevent any more
        {"hidraw7", "243:7", "0003:04D8:0000.0007", "HID_ID=0003:000004D8"},
        {"hidraw8", "243:8", "0003:04D8:0000.0008", "HID_ID=0003:100004D8:00000000"},
        {"hidraw9", "243:9", "0003:04D8:0000.0009", "HID_ID=0003:000004D8:00000000x"},
        {"hidraw", "243:11", "0003:04D8:0000.000A", "HID_ID=0003:000004D8:00000000"},
        {"hidraw1x", "243:12", "0003:04D8:0000.000B", "HID_ID=0003:000004D8:00000000"},
    };
    // The nodes are created with hidraw10 first, and sorting by name would put hidraw10 before
    // hidraw3; the expected order 1, 3, 10 needs a comparison of the numbers.
    for (const auto& node : nodes) {
        sysfs.addNode(node.node, node.deviceNumber, node.hidDevice, node.uevent);
    }
    // The instance is the device number, a space and the HID device name; the ids come from
    // HID_ID, so 0005:0000046D:0000B01A gives 0x046D and 0xB01A. Nine nodes drop out: hidraw2 for
    // its bus, 4 to 6 for a missing part, 7 for a missing field, 8 because 100004D8 does not fit
    // in 16 bits, 9 for the trailing x, and the last two for their names.
    EXPECT_EQ(listed(sysfs.classFolder()),
              (std::vector<ListedNode>{{"/dev/hidraw1", "243:1 0018:04F3:3282.0001", 0x04F3, 0x3282},
                                       {"/dev/hidraw3", "243:3 0005:046D:B01A.0003", 0x046D, 0xB01A},
                                       {"/dev/hidraw10", "243:10 0003:04D8:0000.000C", 0x04D8, 0x0000}}));
}

TEST(HidapiHidrawSysfs, NoHidrawClassFolderListsNoNode) {
    EXPECT_TRUE(listHidrawNodes("/nonexistent/class/hidraw").empty());
}

// Does nothing but has to exist: the default action of SIGUSR1 ends the process, and an ignored
// signal would not interrupt a system call.
void ignoreSignal(int) {}

// The hidraw reader over a pipe, which poll() and read() serve as they serve a hidraw node:
// one write, one report; the writer gone, the device gone.
class HidapiHidrawDevice : public ::testing::Test {
protected:
    void SetUp() override {
        std::array<int, 2> ends{};
        // ends[0] is the reading end and ends[1] the writing end. The device takes the first; the
        // fixture keeps and closes the second.
        ASSERT_EQ(pipe2(ends.data(), O_CLOEXEC), 0);
        OpenError error;
        device_ = HidrawDevice::adopt(ends[0], "/dev/hidraw4242", error);
        ASSERT_NE(device_, nullptr) << error.reason;
        writer_ = ends[1];
    }

    void TearDown() override { closeWriter(); }

    // A failed ASSERT_EQ here returns from send() alone; the test that called it goes on with the
    // failure recorded.
    void send(std::uint8_t byte) { ASSERT_EQ(write(writer_, &byte, 1), 1); }

    void closeWriter() {
        // The -1 makes a second call harmless. A test may close the writer itself and TearDown()
        // calls this again; closing the same number twice could hit a descriptor opened since.
        if (writer_ >= 0) {
            close(writer_);
            writer_ = -1;
        }
    }

    // Reads on another thread, which it names in `reader` as it starts.
    std::future<HidDevice::ReadResult> readElsewhere(std::promise<pthread_t>& reader) {
        // The promise is captured by reference and must outlive the thread. Callers declare it
        // before the future, whose destructor waits for the thread, so it is destroyed last.
        return std::async(std::launch::async, [this, &reader] {
            // Set before the read begins: the caller learns that the thread runs, not that it
            // already waits inside read().
            reader.set_value(pthread_self());
            return device_->read(buffer_);
        });
    }

    std::unique_ptr<HidrawDevice> device_;
    std::array<std::uint8_t, 8> buffer_{};
    int writer_ = -1;
};

TEST_F(HidapiHidrawDevice, AReportThatComesIsReadAndAClosedWriterIsAGoneDevice) {
    send(0x21);
    HidDevice::ReadResult result = device_->read(buffer_);
    EXPECT_EQ(result.status, HidDevice::ReadStatus::Report);
    EXPECT_EQ(result.size, 1u);
    EXPECT_EQ(buffer_[0], 0x21);

    // The byte is still in the pipe when the writer closes, so data and hang-up are both there at
    // the next read. The report has to win, and the read after it finds the pipe empty and answers
    // Gone.
    send(0x32);
    closeWriter();
    result = device_->read(buffer_);
    EXPECT_EQ(result.status, HidDevice::ReadStatus::Report) << "what came before it went is read";
    EXPECT_EQ(buffer_[0], 0x32);
    EXPECT_EQ(device_->read(buffer_).status, HidDevice::ReadStatus::Gone);
}

TEST_F(HidapiHidrawDevice, InterruptEndsAWaitingReadAndEveryLaterOne) {
    std::promise<pthread_t> reader;
    std::future<HidDevice::ReadResult> result = readElsewhere(reader);
    reader.get_future().wait();
    // Running out the 50 ms is the expected result; it shows that the later end of the read comes
    // from interrupt().
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "nothing came: the read waits";
    device_->interrupt();
    ASSERT_EQ(result.wait_for(RecordingTarget::kDeadline), std::future_status::ready);
    EXPECT_EQ(result.get().status, HidDevice::ReadStatus::Interrupted);
    // A report is now ready to be read, yet the answer must still be Interrupted: the interruption
    // is lasting and goes before waiting data.
    send(0x21);
    EXPECT_EQ(device_->read(buffer_).status, HidDevice::ReadStatus::Interrupted) << "interrupted for good";
}

// A handler installed without SA_RESTART makes poll() fail with EINTR; the read sits it out.
TEST_F(HidapiHidrawDevice, SignalsToTheReadingThreadDoNotEndTheRead) {
    // Zero initialisation leaves sa_flags at 0, which is what keeps SA_RESTART off.
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    std::promise<pthread_t> reader;
    std::future<HidDevice::ReadResult> result = readElsewhere(reader);
    // The thread handle stays valid for the signals below, as nothing has been sent yet and the
    // read should still be waiting.
    const pthread_t thread = reader.get_future().get();
    // Pending signals of one kind merge, so the pause lets each be delivered by itself. Early ones
    // may arrive before the read waits; with 50 spread over at least 50 ms, others meet it
    // waiting.
    for (int signal = 0; signal < 50; ++signal) {
        ASSERT_EQ(pthread_kill(thread, SIGUSR1), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Sent after the last signal: a read that a signal had ended early would have no report to
    // show.
    send(0x21);
    ASSERT_EQ(result.wait_for(RecordingTarget::kDeadline), std::future_status::ready);
    const HidDevice::ReadResult read = result.get();
    EXPECT_EQ(read.status, HidDevice::ReadStatus::Report) << read.error;
    // The other thread wrote the buffer; looking at it is sound here because get() has returned.
    EXPECT_EQ(buffer_[0], 0x21);
    // The handler belongs to the whole process, so the former one is put back for the tests that
    // follow.
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(HidapiHidrawDeviceOpen, AMissingNodeFailsWithTheSystemsReason) {
    OpenError error;
    EXPECT_EQ(HidrawDevice::open("/dev/hidraw4242", error), nullptr);
    // The exact text is the system's message for ENOENT, so the reason must be passed on without
    // anything added.
    EXPECT_EQ(error.reason, "No such file or directory");
    EXPECT_FALSE(error.accessDenied);
}
#endif

} // namespace
} // namespace sensor::testing
