// The HID layer on Linux's backend against a real USB HID device: a USB gadget on dummy_hcd that the
// guest kernel enumerates and usbhid binds, with systemd-udevd running and the project's udev
// rule installed, as on a desktop. Runs only inside the test machine that run.sh boots.

#include "sensor/hid_access.h"
#include "tests/hid_vm/frame_stream.h"
#include "tests/hid_vm/guest_layer_fixture.h"
#include "tests/hid_vm/link_window.h"
#include "tests/hid_vm/uhid_device.h"
#include "tests/hid_vm/usb_gadget.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hid_vm {
namespace {

using sensor::DeviceHandle;
using sensor::WindowMessage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::uint32_t kOtherProductId = 0x003F;
constexpr auto kEnumerationTimeout = 10s; // the USB core's debounce and reset, emulated
constexpr auto kStreamTime = 30s;
constexpr int kReplugCycles = 1000;
// Cycles before the counts are taken, for what the first ones allocate for good (the
// allocator's arenas, the thread stacks it keeps, the libraries' caches).
constexpr int kWarmUpCycles = 20;
// What the resident memory may move by over the cycles, well below what keeping anything
// per cycle would add: a thread's stack, an open device's buffers, a table entry per re-plug.
constexpr std::size_t kMemorySlackKibibytes = 256;

// The unprivileged user of the udev tests, as a desktop's user with no access to the sensor.
constexpr uid_t kUserId = 1000;
const std::string kUserReader = "/test/hid_vm_user_reader";
// Stands in for systemd-logind, which is not in the guest: the user at the seat gets the
// nodes that carry the uaccess tag, as logind's ACL would give them.
const std::string kSeatRule = "/etc/udev/rules.d/73-fairezr-test-seat.rules";

// A command of the guest's shell; its exit status.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The standard output of a command of the guest's shell.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* const pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
            text.append(chunk.data(), read);
        }
        pclose(pipe);
    }
    return text;
}

// The TAGS property that udev gave the node.
std::string udevTags(const std::string& node) {
    const std::string properties = output("udevadm info --query=property --name=" + node);
    const std::size_t start = properties.find("\nTAGS=");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = properties.find('\n', start + 1);
    return properties.substr(start + 6, end - start - 6);
}

// The data byte of the report with this index: a pattern that a lost, repeated or swapped
// report breaks.
std::uint8_t dataByteOf(std::size_t index) {
    return static_cast<std::uint8_t>(index * 7);
}

void ignoreSignal(int) {}

// The lines a child process writes on a pipe, each awaited up to a deadline.
class LineReader {
public:
    explicit LineReader(int pipe) : pipe_(pipe) {}
    ~LineReader() { close(pipe_); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its end, or an empty text when none came in time.
    std::string next(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const std::size_t end = text_.find('\n'); end != std::string::npos) {
                std::string line = text_.substr(0, end);
                text_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{pipe_, POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            std::array<char, 256> chunk{};
            const ssize_t received = read(pipe_, chunk.data(), chunk.size());
            if (received <= 0) {
                return {};
            }
            text_.append(chunk.data(), static_cast<std::size_t>(received));
        }
    }

private:
    const int pipe_;
    std::string text_;
};

class UsbGadgetTest : public GuestLayerTest {
protected:
    // Plugs the gadget in and returns its hidraw node once the kernel made it.
    std::string plug() {
        gadget_.plug();
        const std::optional<std::string> node = gadget_.waitListed(kEnumerationTimeout);
        EXPECT_TRUE(node.has_value()) << "the USB gadget got no hidraw node (usbhid and hid-generic make it)";
        return node.value_or("");
    }

    void unplug() {
        gadget_.unplug();
        EXPECT_TRUE(gadget_.waitUnlisted(kEnumerationTimeout));
    }

    // The sensor's handle in the plugged event that the layer posts next, then its list change.
    DeviceHandle pluggedSensor() {
        const DeviceHandle plugged = nextEvent(sensor::kDevicePlugged);
        EXPECT_EQ(nextEvent(sensor::kDeviceListChanged), 0u);
        EXPECT_EQ(plugged, sensorHandle());
        return plugged;
    }

    // Reads one report back: its event, then its data byte.
    void expectReport(DeviceHandle handle, std::uint8_t dataByte) {
        ASSERT_EQ(nextEvent(sensor::kInputReportReady), handle);
        std::array<std::uint8_t, sensor::kMaxInputReportSize> buffer{};
        ASSERT_TRUE(hid_.Read(handle, buffer));
        EXPECT_EQ(buffer[1], dataByte);
    }

    // Another HID device, on uhid. Made after connect(), so that its thread, which ends with
    // the test, is not counted among those there before the layer.
    static UhidIdentity otherDevice() {
        return {"fairezr test other device", sensor::kSensorVendorId, kOtherProductId,
                kDescriptorWithoutReportId};
    }

    UsbGadget gadget_{0, sensor::kSensorVendorId, sensor::kSensorProductId, kDescriptorWithoutReportId};
};

// The gadget as a sensor that keeps sending frames of `count`. A report that its host does not
// take within a moment (the sensor is not being read) is given up.
void streamFrames(std::optional<FrameStream>& stream, UsbGadget& gadget, std::uint32_t count) {
    stream.emplace(
        [&gadget](std::uint8_t dataByte) { return gadget.sendInput(std::span(&dataByte, 1), 50ms); }, count);
}

// udevd stops handling the kernel's events while it exists, so that the layer hears of no change
// from udev.
class UdevHeld {
public:
    UdevHeld() : held_(run("udevadm control --stop-exec-queue") == 0) {}
    ~UdevHeld() {
        if (held_) {
            run("udevadm control --start-exec-queue");
        }
    }
    UdevHeld(const UdevHeld&) = delete;
    UdevHeld& operator=(const UdevHeld&) = delete;

    bool held() const { return held_; }

private:
    const bool held_;
};

// Reports kept in flight between the gadget and the layer's reader when a stream is paced: well
// under the 64 that a hidraw node buffers, past which the kernel drops reports.
constexpr std::size_t kReportsInFlight = 32;

// Sends a counting pattern through the gadget from a thread of its own, as fast as the
// endpoint takes it, until `count` reports are sent or the time is up. Paced by a queue, it
// keeps no more than kReportsInFlight ahead of the input report ready events posted there.
class GadgetStream {
public:
    GadgetStream(UsbGadget& gadget, std::size_t count, std::chrono::seconds time,
                 RecordingTarget* pacedBy = nullptr)
        : thread_([this, &gadget, count, time, pacedBy] {
              const auto start = std::chrono::steady_clock::now();
              while (sent_ < count && std::chrono::steady_clock::now() - start < time) {
                  if (pacedBy != nullptr && sent_ >= kReportsInFlight &&
                      !pacedBy->waitPosted(sensor::kInputReportReady, sent_ - kReportsInFlight + 1, 20ms)) {
                      continue;
                  }
                  const std::uint8_t report = dataByteOf(sent_);
                  if (!gadget.sendInput(std::span(&report, 1))) {
                      failed_ = true;
                      break;
                  }
                  ++sent_;
              }
              elapsed_ = std::chrono::steady_clock::now() - start;
              done_ = true; // publishes elapsed_
          }) {}

    ~GadgetStream() { thread_.join(); }

    bool done() const { return done_; }
    std::size_t sent() const { return sent_; }
    bool failed() const { return failed_; }
    // Read once done().
    std::chrono::duration<double> elapsed() const { return elapsed_; }

private:
    std::atomic<std::size_t> sent_ = 0;
    std::atomic<bool> done_ = false;
    std::atomic<bool> failed_ = false;
    std::chrono::duration<double> elapsed_{0};
    std::thread thread_;
};

// Takes every report of the stream as the application window does, until the stream is done
// and all it sent came; the data bytes in the order read.
std::vector<std::uint8_t> readStream(RecordingTarget& queue, sensor::HidAccess& hid, DeviceHandle handle,
                                     const GadgetStream& stream) {
    std::vector<std::uint8_t> received;
    std::array<std::uint8_t, sensor::kMaxInputReportSize> buffer{};
    while (!stream.done() || received.size() < stream.sent()) {
        const auto message = queue.next(kEventTimeout);
        if (!message) {
            ADD_FAILURE() << "the stream stopped after " << received.size() << " of " << stream.sent()
                          << " reports";
            break;
        }
        if (!isEvent(*message, sensor::kInputReportReady) || message->lParam != handle ||
            !hid.Read(handle, buffer)) {
            ADD_FAILURE() << "unexpected message " << message->wParam << " after " << received.size()
                          << " reports";
            break;
        }
        received.push_back(buffer[1]);
    }
    return received;
}

void expectStreamWholeAndInOrder(const std::vector<std::uint8_t>& received, const GadgetStream& stream) {
    EXPECT_FALSE(stream.failed()) << "the gadget refused a report";
    EXPECT_EQ(received.size(), stream.sent());
    for (std::size_t index = 0; index < received.size(); ++index) {
        if (received[index] != dataByteOf(index)) {
            ADD_FAILURE() << "reports differ from index " << index;
            break;
        }
    }
}

TEST_F(UsbGadgetTest, PlugReadUnplugAndReplugOnTheSameNode) {
    connect();
    EXPECT_EQ(eventsUntilListChanged().size(), 1u) << "nothing is plugged in yet";

    const std::string node = plug();
    EXPECT_EQ(gadget_.inEndpoint("type", kEnumerationTimeout), "Interrupt");
    EXPECT_EQ(gadget_.inEndpoint("direction", kEnumerationTimeout), "in");
    EXPECT_EQ(gadget_.inEndpoint("interval", kEnumerationTimeout), "1ms");
    const DeviceHandle first = pluggedSensor();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(hid_.SetReadNotify(first, true));
    expectFrameReadBack(gadget_, first, 0);

    unplug();
    EXPECT_EQ(nextEvent(sensor::kDeviceUnplugged), first);
    EXPECT_EQ(nextEvent(sensor::kDeviceListChanged), 0u);
    EXPECT_EQ(hid_.GetVendorID(first), sensor::kSensorVendorId);
    EXPECT_EQ(sensorHandle(), 0u);

    EXPECT_EQ(plug(), node) << "the sensor came back on another node";
    const DeviceHandle second = pluggedSensor();
    EXPECT_NE(second, first);
    ASSERT_TRUE(hid_.SetReadNotify(second, true));
    expectFrameReadBack(gadget_, second, 0);
}

// The watcher is held while the sensor is pulled out and put back, so that it looks only once
// both are done: the node is the same, the device is not.
TEST_F(UsbGadgetTest, ReplugBetweenTwoLooksAtTheSameNodeIsAnUnplugAndAPlug) {
    connect();
    eventsUntilListChanged();
    UhidDevice other(otherDevice());
    const std::string node = plug();
    const DeviceHandle first = pluggedSensor();
    ASSERT_TRUE(hid_.SetReadNotify(first, true));
    expectFrameReadBack(gadget_, first, 0);

    queue_.hold(sensor::kDevicePlugged);
    other.plug();
    ASSERT_TRUE(queue_.waitHeld(kEventTimeout)) << "the other device's plug was not posted";
    gadget_.unplug();
    ASSERT_TRUE(gadget_.waitUnlisted(kEnumerationTimeout));
    EXPECT_EQ(plug(), node);
    queue_.release();

    const std::vector<WindowMessage> atOther = eventsUntilListChanged();
    EXPECT_THAT(handlesOf(atOther, sensor::kDevicePlugged),
                ElementsAre(hid_.GetHandle(sensor::kSensorVendorId, kOtherProductId)));
    std::vector<WindowMessage> atSensor = eventsUntilListChanged();
    EXPECT_THAT(handlesOf(atSensor, sensor::kDeviceUnplugged), ElementsAre(first));
    const DeviceHandle second = sensorHandle();
    EXPECT_NE(second, first);
    EXPECT_THAT(handlesOf(atSensor, sensor::kDevicePlugged), ElementsAre(second));
    ASSERT_TRUE(hid_.SetReadNotify(second, true));
    expectFrameReadBack(gadget_, second, 0);
}

// A handler installed without SA_RESTART makes the reader's poll() fail with EINTR at every
// signal; the stream goes on whole. It is paced, so that the time the signals take from the
// reader cannot overflow the node's buffer.
TEST_F(UsbGadgetTest, SignalsToTheReaderThreadsDoNotStopTheStream) {
    constexpr std::size_t kReports = 3000;
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    const std::set<std::string> testThreads = [] {
        std::set<std::string> tasks;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            tasks.insert(task.path().filename());
        }
        return tasks;
    }();
    connect();
    eventsUntilListChanged();
    plug();
    const DeviceHandle sensor = pluggedSensor();
    ASSERT_TRUE(hid_.SetReadNotify(sensor, true));
    std::vector<pid_t> layerThreads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (!testThreads.contains(task.path().filename())) {
            layerThreads.push_back(std::stoi(task.path().filename()));
        }
    }
    ASSERT_GE(layerThreads.size(), 2u) << "the watcher and the reader";

    std::atomic<bool> signalling = true;
    int signals = 0;
    std::vector<std::uint8_t> received;
    {
        const GadgetStream stream(gadget_, kReports, kStreamTime, &queue_);
        std::thread signaller([&] {
            while (signalling) {
                for (const pid_t thread : layerThreads) {
                    syscall(SYS_tgkill, getpid(), thread, SIGUSR1);
                    ++signals;
                }
                std::this_thread::sleep_for(2ms);
            }
        });
        received = readStream(queue_, hid_, sensor, stream);
        signalling = false;
        signaller.join();
        expectStreamWholeAndInOrder(received, stream);
        EXPECT_EQ(stream.sent(), kReports);
    }
    std::printf("hid-vm: %d signals to the layer's threads during a stream of %zu reports\n", signals,
                received.size());
    sigaction(SIGUSR1, &previous, nullptr);
}

// The gadget runs at the endpoint's rate (dummy_hcd polls faster than the 1 ms interval) while
// the reader keeps up. Paced: on the guest's one emulated CPU a thread can lose the CPU for tens
// of milliseconds, and the node's 64 reports last 25 ms at this rate, so an unpaced stream
// measures the guest's scheduler rather than the layer.
TEST_F(UsbGadgetTest, StreamAtTheEndpointsFullRateForThirtySecondsArrivesWholeAndInOrder) {
    connect();
    eventsUntilListChanged();
    plug();
    const DeviceHandle sensor = pluggedSensor();
    ASSERT_TRUE(hid_.SetReadNotify(sensor, true));

    const GadgetStream stream(gadget_, SIZE_MAX, kStreamTime, &queue_);
    const std::vector<std::uint8_t> received = readStream(queue_, hid_, sensor, stream);
    expectStreamWholeAndInOrder(received, stream);
    std::printf("hid-vm: stream of %zu reports in %.1f s through the USB gadget: %.0f reports/s\n",
                received.size(), stream.elapsed().count(),
                static_cast<double>(received.size()) / stream.elapsed().count());
}

TEST_F(UsbGadgetTest, AThousandUnplugsAndReplugsLeaveNoFileThreadOrMemoryBehind) {
    connect();
    eventsUntilListChanged();
    std::size_t threads = 0;
    std::size_t files = 0;
    std::size_t memory = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < kWarmUpCycles + kReplugCycles; ++cycle) {
        if (cycle == kWarmUpCycles) {
            threads = threadCount();
            files = openFileCount();
            memory = residentKibibytes();
        }
        SCOPED_TRACE(::testing::Message() << "cycle " << cycle);
        plug();
        const DeviceHandle sensor = pluggedSensor();
        ASSERT_NE(sensor, 0u);
        ASSERT_TRUE(hid_.SetReadNotify(sensor, true));
        const std::uint8_t dataByte = dataByteOf(static_cast<std::size_t>(cycle));
        ASSERT_TRUE(gadget_.sendInput(std::span(&dataByte, 1)));
        ASSERT_NO_FATAL_FAILURE(expectReport(sensor, dataByte));
        unplug();
        ASSERT_EQ(nextEvent(sensor::kDeviceUnplugged), sensor);
        ASSERT_EQ(nextEvent(sensor::kDeviceListChanged), 0u);
        // The reader of the unplugged sensor ends as it is stopped: wait for it.
        ASSERT_TRUE(threadCountReaches(*threadsBeforeConnect_ + 1, kEventTimeout))
            << "the reader did not end";
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(openFileCount(), files);
    EXPECT_LE(residentKibibytes(), memory + kMemorySlackKibibytes) << "from " << memory << " KiB";
    std::printf("hid-vm: %d unplug and replug cycles in %.0f s; threads %zu, open files %zu, resident memory "
                "%zu KiB to %zu KiB\n",
                kWarmUpCycles + kReplugCycles, elapsed.count(), threadCount(), openFileCount(), memory,
                residentKibibytes());
}

// The reader hears of an unplug at once, from its node hanging up, before udev has told anyone:
// it ends, silently, and the watcher looks again, sees the node gone and posts the unplug.
TEST_F(UsbGadgetTest, AnUnplugIsSeenFromTheReadersHangUpBeforeUdevTellsIt) {
    connect();
    eventsUntilListChanged();
    plug();
    const DeviceHandle sensor = pluggedSensor();
    ASSERT_TRUE(hid_.SetReadNotify(sensor, true));
    const std::uint8_t dataByte = 0x05;
    ASSERT_TRUE(gadget_.sendInput(std::span(&dataByte, 1)));
    ASSERT_NO_FATAL_FAILURE(expectReport(sensor, dataByte));

    const std::size_t threadsReading = threadCount();
    {
        const UdevHeld udev;
        ASSERT_TRUE(udev.held());
        unplug();
        EXPECT_EQ(nextEvent(sensor::kDeviceUnplugged), sensor) << "the unplug waited for udev";
        EXPECT_EQ(nextEvent(sensor::kDeviceListChanged), 0u);
        EXPECT_TRUE(threadCountReaches(threadsReading - 1, kEventTimeout)) << "the reader did not end";
    }
    ASSERT_EQ(run("udevadm settle"), 0);
    EXPECT_FALSE(queue_.next(kQuietPeriod).has_value()) << "udev's own word on the unplug changed something";
}

// The sensor pulled out between the plug and the list change that makes the window open it, the
// layer not knowing yet (udev holds the unplug back): the open fails, and says nothing, as for
// any ordinary unplug; the unplug follows once udev tells it.
TEST_F(UsbGadgetTest, AnUnplugJustBeforeTheWindowOpensTheSensorPrintsNothing) {
    connect();
    eventsUntilListChanged();
    plug();
    const DeviceHandle sensor = pluggedSensor();
    {
        const UdevHeld udev;
        ASSERT_TRUE(udev.held());
        unplug();
        EXPECT_FALSE(hid_.SetReadNotify(sensor, true)) << "the sensor is gone";
    }
    EXPECT_EQ(nextEvent(sensor::kDeviceUnplugged), sensor);
    EXPECT_EQ(nextEvent(sensor::kDeviceListChanged), 0u);
}

// Two sensors on two ports, both sending: the window reads one, and the square and DIST follow
// that one. Pulling the one not read changes neither; pulling the one read is shown as its
// unplug and the other's plug, and DIST follows the other's count from then on.
TEST_F(UsbGadgetTest, WithTwoSensorsTheSquareAndDistFollowTheOneRead) {
    UsbGadget second(1, sensor::kSensorVendorId, sensor::kSensorProductId, kDescriptorWithoutReportId);
    const auto showsReading = [](std::uint32_t count) {
        return
            [count](const LinkWindow& shown) { return shown.showsReading(static_cast<std::int32_t>(count)); };
    };
    const auto plugSecond = [&second] {
        second.plug();
        ASSERT_TRUE(second.waitListed(kEnumerationTimeout).has_value());
    };
    connect();
    LinkWindow window(queue_, hid_);
    std::optional<FrameStream> firstStream;
    std::optional<FrameStream> secondStream;
    plug();
    streamFrames(firstStream, gadget_, 1111);
    ASSERT_TRUE(window.handleUntil(showsReading(1111), kEventTimeout)) << window.describe();

    std::size_t events = window.events().size();
    ASSERT_NO_FATAL_FAILURE(plugSecond());
    streamFrames(secondStream, second, 2222);
    ASSERT_TRUE(window.handleUntil(
        [events](const LinkWindow& shown) { return shown.listChangedAfter(events, sensor::kDevicePlugged); },
        kEventTimeout))
        << window.describe();
    firstStream->show(1112);
    EXPECT_TRUE(window.handleUntil(showsReading(1112), kEventTimeout))
        << "the second sensor took over: " << window.describe();

    events = window.events().size();
    std::size_t statuses = window.statusesShown().size();
    secondStream.reset(); // a gadget is unplugged only while nothing is sent through it
    second.unplug();
    ASSERT_TRUE(second.waitUnlisted(kEnumerationTimeout));
    ASSERT_TRUE(window.handleUntil(
        [events](const LinkWindow& shown) {
            return shown.listChangedAfter(events, sensor::kDeviceUnplugged);
        },
        kEventTimeout))
        << window.describe();
    firstStream->show(1113);
    EXPECT_TRUE(window.handleUntil(showsReading(1113), kEventTimeout)) << window.describe();
    EXPECT_THAT(std::vector(window.statusesShown().begin() + static_cast<std::ptrdiff_t>(statuses),
                            window.statusesShown().end()),
                ::testing::Each(sensor::LinkStatus::Connected))
        << "pulling the sensor not read showed an unplug";

    events = window.events().size();
    ASSERT_NO_FATAL_FAILURE(plugSecond());
    streamFrames(secondStream, second, 2223);
    ASSERT_TRUE(window.handleUntil(
        [events](const LinkWindow& shown) { return shown.listChangedAfter(events, sensor::kDevicePlugged); },
        kEventTimeout))
        << window.describe();
    statuses = window.statusesShown().size();
    firstStream.reset();
    gadget_.unplug();
    EXPECT_TRUE(window.handleUntil(showsReading(2223), kEventTimeout))
        << "DIST does not follow the other sensor: " << window.describe();
    EXPECT_THAT(std::vector(window.statusesShown().begin() + static_cast<std::ptrdiff_t>(statuses),
                            window.statusesShown().end()),
                ElementsAre(sensor::LinkStatus::Disconnected, sensor::LinkStatus::Connected));
    secondStream.reset();
}

// udevd processes the events; the kernel's are held back from no one. With udevd's queue
// stopped, a layer that listened to the kernel would see the plug at once.
TEST_F(UsbGadgetTest, TheLayerHearsOfThePlugFromUdevOnceTheRulesAreApplied) {
    connect();
    eventsUntilListChanged();
    UhidDevice other(otherDevice());
    ASSERT_EQ(run("udevadm control --stop-exec-queue"), 0);
    const std::string node = plug();
    other.plug();
    ASSERT_TRUE(other.waitListed(kKernelTimeout));
    EXPECT_FALSE(queue_.next(1s).has_value()) << "the layer heard of the plugs before udev was done";
    ASSERT_EQ(run("udevadm control --start-exec-queue"), 0);

    std::vector<WindowMessage> events;
    while (handlesOf(events, sensor::kDevicePlugged).size() < 2) {
        const std::vector<WindowMessage> more = eventsUntilListChanged();
        ASSERT_FALSE(more.empty());
        events.insert(events.end(), more.begin(), more.end());
    }
    ASSERT_EQ(run("udevadm settle"), 0);
    EXPECT_THAT(udevTags(node), HasSubstr(":uaccess:")) << "the project's rule tags the sensor's node";
    const std::optional<std::string> otherNode = [] {
        for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw")) {
            std::ifstream uevent(entry.path() / "device/uevent");
            for (std::string line; std::getline(uevent, line);) {
                if (line == "HID_ID=0003:000004D8:0000003F") {
                    return std::optional("/dev/" + entry.path().filename().string());
                }
            }
        }
        return std::optional<std::string>();
    }();
    ASSERT_TRUE(otherNode.has_value());
    EXPECT_THAT(udevTags(*otherNode), Not(HasSubstr("uaccess"))) << "nor any other HID device's";
    EXPECT_NE(sensorHandle(), 0u);
}

// hid_vm_user_reader run as the unprivileged user: its standard output, line by line, and
// what it printed on standard error. Killed when it goes.
class UserReader {
public:
    UserReader() {
        std::array<int, 2> output{};
        if (pipe2(output.data(), O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe2");
        }
        process_ = fork();
        if (process_ == 0) {
            dup2(output[1], STDOUT_FILENO);
            const int errors = open(kErrors, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(errors, STDERR_FILENO);
            if (setgroups(0, nullptr) == 0 && setgid(kUserId) == 0 && setuid(kUserId) == 0) {
                execl(kUserReader.c_str(), kUserReader.c_str(), nullptr);
            }
            _exit(127);
        }
        close(output[1]);
        output_.emplace(output[0]);
    }

    ~UserReader() {
        if (process_ > 0) {
            kill(process_, SIGTERM);
            waitpid(process_, nullptr, 0);
        }
    }
    UserReader(const UserReader&) = delete;
    UserReader& operator=(const UserReader&) = delete;

    std::string nextLine() { return output_->next(kEventTimeout); }

    std::string errors() const {
        std::ifstream text(kErrors);
        return std::string(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
    }

    // Whether it has `node` open, by the deadline.
    bool waitOpened(const std::string& node) const {
        const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& file :
                 std::filesystem::directory_iterator("/proc/" + std::to_string(process_) + "/fd")) {
                std::error_code error;
                if (std::filesystem::read_symlink(file.path(), error) == node) {
                    return true;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    static constexpr const char* kErrors = "/tmp/user-reader.err";

    pid_t process_ = -1;
    std::optional<LineReader> output_;
};

// Makes udev read its rules again and apply them to the hidraw nodes, as the README tells.
int applyUdevRules() {
    return run(
        "udevadm control --reload-rules && udevadm trigger --subsystem-match=hidraw && udevadm settle");
}

// The seat's access for the user while it exists.
class SeatRule {
public:
    SeatRule() {
        std::ofstream(kSeatRule) << "SUBSYSTEM==\"hidraw\", TAG==\"uaccess\", OWNER=\"" << kUserId << "\"\n";
    }
    ~SeatRule() {
        std::filesystem::remove(kSeatRule);
        applyUdevRules();
    }
    SeatRule(const SeatRule&) = delete;
    SeatRule& operator=(const SeatRule&) = delete;
};

// A user's program that could not open the sensor reads it once udev grants the access, after
// `udevadm control --reload-rules && udevadm trigger`, without a re-plug: the window says in
// French that the sensor cannot be opened and names the rule, then shows the live distance.
TEST_F(UsbGadgetTest, AnUnprivilegedReaderReadsTheSensorOnceUdevGrantsAccess) {
    const std::string node = plug();
    ASSERT_EQ(run("udevadm settle"), 0);
    ASSERT_NE(access(kUserReader.c_str(), X_OK), -1) << kUserReader;
    UserReader reader;

    EXPECT_EQ(reader.nextLine(), "link: Interface USB connectée !")
        << "the plug, before the sensor is opened";
    EXPECT_EQ(reader.nextLine(), "link: Interface USB inaccessible : installez la règle udev !")
        << "the reader did not start or could open the sensor; it printed: " << reader.errors();
    const std::string failure = reader.errors();
    EXPECT_THAT(failure, HasSubstr("cannot open the HID device " + node + ": Permission denied"));
    EXPECT_THAT(failure, HasSubstr("69-fairezr-sensor.rules"));

    const SeatRule seat;
    ASSERT_EQ(applyUdevRules(), 0);
    ASSERT_TRUE(reader.waitOpened(node)) << "the user's reader did not open the node after udev's change";
    EXPECT_EQ(reader.nextLine(), "link: Interface USB connectée !");
    for (const std::uint8_t dataByte : kFrame) {
        ASSERT_TRUE(gadget_.sendInput(std::span(&dataByte, 1)));
    }
    EXPECT_EQ(reader.nextLine(), "DIST 1234");
    EXPECT_EQ(reader.errors(), failure) << "one line, when the sensor could not be opened";
}

} // namespace
} // namespace hid_vm
