// The HID layer on Linux's backend against the kernel's own HID stack: uhid devices that hid-generic
// binds, hidraw nodes that the layer opens. Runs only inside the test machine that run.sh boots.

#include "sensor/counter_decoder.h"
#include "sensor/device_event_hook.h"
#include "sensor/hid_access.h"
#include "sensor/linux/hidraw_backend.h"
#include "tests/hid_vm/frame_stream.h"
#include "tests/hid_vm/guest_layer_fixture.h"
#include "tests/hid_vm/link_window.h"
#include "tests/hid_vm/uhid_device.h"
#include "tests/hid_vm/unreadable_first_open_backend.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hid_vm {
namespace {

using namespace std::chrono_literals;
using sensor::DeviceHandle;
using sensor::WindowMessage;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr std::uint32_t kOtherProductId = 0x003F;

// Reports the test keeps in flight between the fixture and the layer's reader: well under the
// 64 that a hidraw node buffers, past which the kernel drops reports before the layer sees them.
constexpr std::size_t kReportsInFlight = 32;

UhidIdentity sensorIdentity(const std::vector<std::uint8_t>& descriptor) {
    return {"fairezr test sensor", sensor::kSensorVendorId, sensor::kSensorProductId, descriptor};
}

UhidIdentity otherDeviceIdentity() {
    return {"fairezr test other device", sensor::kSensorVendorId, kOtherProductId,
            kDescriptorWithoutReportId};
}

// Sends reports from a thread of its own, never more than kReportsInFlight ahead of the input
// report ready events that the layer posted, until `count` are sent, the device refuses one
// (it was pulled out) or the sender is destroyed. The device's reports carry no report ID.
class PacedSender {
public:
    PacedSender(UhidDevice& device, RecordingTarget& queue, std::size_t count)
        : thread_([this, &device, &queue, count] {
              for (std::size_t sent = 0; sent < count && !stop_;) {
                  const std::size_t mustBePosted = sent < kReportsInFlight ? 0 : sent - kReportsInFlight + 1;
                  if (!queue.waitPosted(sensor::kInputReportReady, mustBePosted, 20ms)) {
                      continue;
                  }
                  if (!device.sendInput(inputReport(0, dataByteOf(sent)))) {
                      return;
                  }
                  ++sent;
              }
          }) {}

    ~PacedSender() {
        stop_ = true;
        thread_.join();
    }

    // The data byte of the report with this index: a pattern that a lost, repeated or
    // swapped report breaks.
    static std::uint8_t dataByteOf(std::size_t index) { return static_cast<std::uint8_t>(index * 7); }

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

class HidLayerInGuest : public GuestLayerTest {
protected:
    using GuestLayerTest::GuestLayerTest;

    static void plug(UhidDevice& device) {
        device.plug();
        ASSERT_TRUE(device.waitListed(kKernelTimeout)) << "the uhid device got no hidraw node";
    }

    // Switches reading on for the device and waits until its hidraw node is open.
    void startReading(UhidDevice& device, DeviceHandle handle) {
        ASSERT_TRUE(hid_.SetReadNotify(handle, true));
        ASSERT_TRUE(device.waitOpened(kKernelTimeout)) << "SetReadNotify did not open the hidraw node";
    }

    UhidDevice sensor_{sensorIdentity(kDescriptorWithoutReportId)};
    UhidDevice other_{otherDeviceIdentity()};
};

TEST_F(HidLayerInGuest, ConnectReportsEachAttachedDeviceThenOneListChange) {
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    ASSERT_NO_FATAL_FAILURE(plug(other_));
    connect();

    const std::vector<WindowMessage> events = eventsUntilListChanged();
    const DeviceHandle sensor = sensorHandle();
    const DeviceHandle other = hid_.GetHandle(sensor::kSensorVendorId, kOtherProductId);
    EXPECT_NE(sensor, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(sensor, other);
    EXPECT_THAT(handlesOf(events, sensor::kDevicePlugged), UnorderedElementsAre(sensor, other));
    EXPECT_EQ(events.size(), 3u) << "two plugged events and the list change, nothing else";
    EXPECT_EQ(hid_.GetVendorID(sensor), sensor::kSensorVendorId);
    EXPECT_EQ(hid_.GetProductID(sensor), sensor::kSensorProductId);
    EXPECT_EQ(hid_.GetVendorID(other), sensor::kSensorVendorId);
    EXPECT_EQ(hid_.GetProductID(other), kOtherProductId);
    EXPECT_EQ(hid_.GetHandle(sensor::kSensorVendorId, 1), 0u);
}

TEST_F(HidLayerInGuest, SensorPluggedLaterIsReportedThenTheListChanges) {
    ASSERT_NO_FATAL_FAILURE(plug(other_));
    connect();
    const std::vector<WindowMessage> atConnect = eventsUntilListChanged();
    const DeviceHandle other = hid_.GetHandle(sensor::kSensorVendorId, kOtherProductId);
    EXPECT_THAT(handlesOf(atConnect, sensor::kDevicePlugged), ElementsAre(other));
    EXPECT_EQ(sensorHandle(), 0u) << "the sensor is not attached yet";

    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    const std::vector<WindowMessage> afterPlug = eventsUntilListChanged();
    const DeviceHandle sensor = sensorHandle();
    EXPECT_NE(sensor, 0u);
    EXPECT_NE(sensor, other);
    EXPECT_THAT(handlesOf(afterPlug, sensor::kDevicePlugged), ElementsAre(sensor));
    EXPECT_THAT(handlesOf(afterPlug, sensor::kDeviceUnplugged), ::testing::IsEmpty());
    EXPECT_EQ(hid_.GetProductID(sensor), sensor::kSensorProductId);
    EXPECT_EQ(hid_.GetHandle(sensor::kSensorVendorId, kOtherProductId), other);
}

struct ReportLayout {
    const char* name;
    std::vector<std::uint8_t> descriptor;
    std::uint8_t reportId;
};

void PrintTo(const ReportLayout& layout, std::ostream* out) {
    *out << layout.name;
}

class HidLayerReportLayout : public HidLayerInGuest, public ::testing::WithParamInterface<ReportLayout> {
protected:
    UhidDevice layoutSensor_{sensorIdentity(GetParam().descriptor)};
};

TEST_P(HidLayerReportLayout, FrameArrivesAsOneEventPerReportWithTheDataByteAtByte1) {
    ASSERT_NO_FATAL_FAILURE(plug(layoutSensor_));
    connect();
    eventsUntilListChanged();
    const DeviceHandle sensor = sensorHandle();
    ASSERT_NE(sensor, 0u);
    ASSERT_NO_FATAL_FAILURE(startReading(layoutSensor_, sensor));

    expectFrameReadBack(layoutSensor_, sensor, GetParam().reportId);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, HidLayerReportLayout,
                         ::testing::Values(ReportLayout{"WithoutReportId", kDescriptorWithoutReportId, 0},
                                           ReportLayout{"WithReportId1", kDescriptorWithReportId1, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HidLayerInGuest, BurstOfTenThousandReportsArrivesWholeAndInOrder) {
    constexpr std::size_t kBurst = 10'000;
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    connect();
    eventsUntilListChanged();
    const DeviceHandle sensor = sensorHandle();
    ASSERT_NO_FATAL_FAILURE(startReading(sensor_, sensor));

    std::vector<std::uint8_t> received;
    received.reserve(kBurst);
    {
        const PacedSender sender(sensor_, queue_, kBurst);
        std::array<std::uint8_t, sensor::kMaxInputReportSize> buffer{};
        while (received.size() < kBurst) {
            const auto message = queue_.next(kEventTimeout);
            ASSERT_TRUE(message.has_value()) << "the burst stopped after " << received.size() << " reports";
            ASSERT_TRUE(isEvent(*message, sensor::kInputReportReady) && message->lParam == sensor)
                << "unexpected message " << message->wParam << " after " << received.size() << " reports";
            ASSERT_TRUE(hid_.Read(sensor, buffer))
                << "nothing to read after " << received.size() << " reports";
            received.push_back(buffer[1]);
        }
    }
    std::vector<std::uint8_t> sent(kBurst);
    for (std::size_t index = 0; index < kBurst; ++index) {
        sent[index] = PacedSender::dataByteOf(index);
    }
    const auto firstDifference = std::mismatch(sent.begin(), sent.end(), received.begin()).first;
    EXPECT_EQ(firstDifference, sent.end())
        << "reports differ from index " << std::distance(sent.begin(), firstDifference);
}

TEST_F(HidLayerInGuest, UnplugMidStreamIsReportedAndReadingWorksAgainAfterReplug) {
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    connect();
    eventsUntilListChanged();
    const DeviceHandle sensor = sensorHandle();
    const std::size_t threadsBeforeReading = threadCount();
    ASSERT_NO_FATAL_FAILURE(startReading(sensor_, sensor));

    {
        // Far more reports than are read before the unplug: the stream is still going then.
        const PacedSender sender(sensor_, queue_, 100'000);
        constexpr std::size_t kReadsBeforeUnplug = 200;
        std::array<std::uint8_t, sensor::kMaxInputReportSize> buffer{};
        std::size_t reads = 0;
        bool unplugReported = false;
        while (!unplugReported) {
            const auto message = queue_.next(kEventTimeout);
            ASSERT_TRUE(message.has_value()) << "no unplugged event after " << reads << " reads";
            if (isEvent(*message, sensor::kInputReportReady)) {
                // Reports still in flight at the unplug may or may not be there to read.
                hid_.Read(message->lParam, buffer);
                if (++reads == kReadsBeforeUnplug) {
                    sensor_.unplug();
                }
            } else if (isEvent(*message, sensor::kDeviceUnplugged)) {
                EXPECT_EQ(message->lParam, sensor);
                EXPECT_EQ(hid_.GetVendorID(message->lParam), sensor::kSensorVendorId);
                EXPECT_EQ(hid_.GetProductID(message->lParam), sensor::kSensorProductId);
                unplugReported = true;
            }
        }
        EXPECT_GE(reads, kReadsBeforeUnplug);
    }
    EXPECT_TRUE(threadCountReaches(threadsBeforeReading, kEventTimeout))
        << "the unplugged sensor left " << threadCount() - threadsBeforeReading << " threads running";

    // The next list change after the sensor came back is the one that the window opens it at.
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    std::vector<WindowMessage> afterReplug;
    do {
        const std::vector<WindowMessage> more = eventsUntilListChanged();
        ASSERT_TRUE(!more.empty() && isEvent(more.back(), sensor::kDeviceListChanged));
        afterReplug.insert(afterReplug.end(), more.begin(), more.end());
    } while (handlesOf(afterReplug, sensor::kDevicePlugged).empty());
    const DeviceHandle replugged = sensorHandle();
    EXPECT_THAT(handlesOf(afterReplug, sensor::kDevicePlugged), ElementsAre(replugged));
    EXPECT_EQ(hid_.GetProductID(replugged), sensor::kSensorProductId);
    ASSERT_NO_FATAL_FAILURE(startReading(sensor_, replugged));
    expectFrameReadBack(sensor_, replugged, 0);
}

// The whole path of the program: the layer's events through the main window's hook into the
// counter decoder, with the other device reading at the same time.
TEST_F(HidLayerInGuest, HookDecodesTheSensorsFramesIntoTheLiveDistances) {
    const std::vector<std::uint8_t> dataBytes = {0x10, 0x21, 0x32, 0x43, 0x04, 0xF0,
                                                 0x05, 0x7E, 0xF9, 0x4C, 0xF0};
    // Bytes that would change the distance if the other device's reports were taken for the sensor's.
    const std::vector<std::uint8_t> otherBytes = {0x19, 0xF0, 0x29, 0xF0};
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    ASSERT_NO_FATAL_FAILURE(plug(other_));
    sensor::CounterDecoder decoder;
    sensor::DeviceEventHook hook(hid_, decoder);
    connect();

    std::vector<sensor::LinkStatus> statuses;
    for (const WindowMessage& event : eventsUntilListChanged()) {
        const auto outcome = hook.handle(event);
        if (outcome.linkStatus) {
            statuses.push_back(*outcome.linkStatus);
        }
    }
    // At the plug, and again at the list change that opened it: it is read.
    EXPECT_THAT(statuses, ElementsAre(sensor::LinkStatus::Connected, sensor::LinkStatus::Connected));
    ASSERT_TRUE(sensor_.waitOpened(kKernelTimeout)) << "the device list change did not open the sensor";
    const DeviceHandle other = hid_.GetHandle(sensor::kSensorVendorId, kOtherProductId);
    ASSERT_NO_FATAL_FAILURE(startReading(other_, other));

    for (std::size_t index = 0; index < dataBytes.size(); ++index) {
        ASSERT_TRUE(sensor_.sendInput(inputReport(0, dataBytes[index])));
        if (index < otherBytes.size()) {
            ASSERT_TRUE(other_.sendInput(inputReport(0, otherBytes[index])));
        }
    }
    std::vector<std::int32_t> liveDistances;
    for (std::size_t events = 0; events < dataBytes.size() + otherBytes.size(); ++events) {
        const auto message = queue_.next(kEventTimeout);
        ASSERT_TRUE(message.has_value()) << "only " << events << " input report ready events";
        ASSERT_TRUE(isEvent(*message, sensor::kInputReportReady));
        const auto outcome = hook.handle(*message);
        EXPECT_TRUE(outcome.consumed);
        if (outcome.liveDistance) {
            liveDistances.push_back(*outcome.liveDistance);
        }
    }
    EXPECT_THAT(liveDistances, ElementsAre(1234, 1235, 1325));
    EXPECT_THAT(decoder.registers(), ElementsAre(0, 1, 2, 12, 5));
}

// The HID driver unbound and bound again at once, from one process: the kernel removes the
// hidraw node and makes it again under the same name and number, sometimes before the watcher
// looks, so that the layer sees the same device throughout ("raced"); otherwise it sees an
// unplug and a plug. Either way the window reads the sensor again and the square says so: the
// reader that ended at the removal makes the watcher look again, and the window opens the
// device that is still there. Repeated until the rebind has raced a few times, then once more
// with the watcher held until the rebind is done, so that the race is run at any pace.
TEST_F(HidLayerInGuest, BackToBackUnbindAndRebindNeverEndsReading) {
    constexpr int kRacesWanted = 3;
    constexpr int kMostRounds = 100;
    constexpr std::uint32_t kFirstCount = 1000;
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    connect();
    LinkWindow window(queue_, hid_);
    FrameStream stream([this](std::uint8_t dataByte) { return sensor_.sendInput(inputReport(0, dataByte)); },
                       kFirstCount);
    ASSERT_TRUE(window.handleUntil([](const LinkWindow& shown) { return shown.showsReading(kFirstCount); },
                                   kEventTimeout));

    int rounds = 0;
    int raced = 0;
    const auto rebind = [&](bool watcherHeld) {
        ++rounds;
        const std::size_t unplugsBefore = window.handled(sensor::kDeviceUnplugged);
        const std::uint32_t count = kFirstCount + static_cast<std::uint32_t>(rounds);
        if (watcherHeld) {
            queue_.hold(sensor::kDevicePlugged);
            ASSERT_NO_FATAL_FAILURE(plug(other_));
            ASSERT_TRUE(queue_.waitHeld(kEventTimeout)) << "the other device's plug was not posted";
        }
        sensor_.rebindDriver();
        stream.show(count);
        if (watcherHeld) {
            queue_.release();
        }
        ASSERT_TRUE(window.handleUntil([count](const LinkWindow& shown) { return shown.showsReading(count); },
                                       kEventTimeout))
            << "round " << rounds << ", the sensor sending " << count << ": " << window.describe();
        const bool sameDevice = window.handled(sensor::kDeviceUnplugged) == unplugsBefore;
        EXPECT_TRUE(sameDevice || !watcherHeld) << "the watcher looked before the rebind was done";
        raced += sameDevice && !watcherHeld ? 1 : 0;
    };
    while (raced < kRacesWanted && rounds < kMostRounds && !HasFatalFailure()) {
        rebind(false);
    }
    std::printf("hid-vm: %d back-to-back unbinds and rebinds of the HID driver, %d raced the watcher\n",
                rounds, raced);
    ASSERT_FALSE(HasFatalFailure());
    rebind(true);
}

// The sensor pulled out at any moment of the window's opening it, again and again: whether the
// open finds it gone, opens it as it goes (its report descriptor gone from sysfs) or opens it
// before it goes, nothing is printed (the fixture checks) and the unplug comes.
TEST_F(HidLayerInGuest, AnUnplugAtAnyMomentOfTheOpeningPrintsNothing) {
    constexpr int kRounds = 100;
    const auto takeUntil = [this](std::uint32_t code, DeviceHandle device) {
        while (const auto message = queue_.next(kEventTimeout)) {
            if (isEvent(*message, code) && (device == 0 || message->lParam == device)) {
                return true;
            }
        }
        return false;
    };
    connect();
    eventsUntilListChanged();
    int foundOpen = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ASSERT_NO_FATAL_FAILURE(plug(sensor_));
        ASSERT_TRUE(takeUntil(sensor::kDevicePlugged, 0));
        ASSERT_TRUE(takeUntil(sensor::kDeviceListChanged, 0));
        const DeviceHandle sensor = sensorHandle();
        ASSERT_NE(sensor, 0u);
        // Every other round the window opens it at once, else from 0 to about 1 ms after it
        // starts to be pulled out.
        std::atomic<bool> pulling = false;
        std::thread puller([this, &pulling] {
            pulling = true;
            sensor_.unplug();
        });
        if (round % 2 == 1) {
            while (!pulling) {
            }
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::microseconds(round / 2 % 20 * 50);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        foundOpen += hid_.SetReadNotify(sensor, true) ? 1 : 0;
        puller.join();
        ASSERT_TRUE(takeUntil(sensor::kDeviceUnplugged, sensor));
        ASSERT_TRUE(takeUntil(sensor::kDeviceListChanged, 0));
    }
    std::printf("hid-vm: %d unplugs while the window opened the sensor, %d of them once it was open\n",
                kRounds, foundOpen);
}

// A handler installed without SA_RESTART makes the reader's poll() fail with EINTR at every
// signal. While the sensor is silent no report comes between them, so a reader that took them
// for failures would open the node again and say so. It sits them through, past the time after
// which failures are told, and reads what comes next.
TEST_F(HidLayerInGuest, SignalsToTheReaderOfASilentSensorChangeNothing) {
    constexpr int kSignals = 600; // 2 ms apart: longer than DeviceReader::kFailureReportDelay
    struct sigaction action {};
    action.sa_handler = [](int) {};
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    const std::set<pid_t> testThreads = threadIds();
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    connect();
    eventsUntilListChanged();
    const DeviceHandle sensor = sensorHandle();
    ASSERT_NO_FATAL_FAILURE(startReading(sensor_, sensor));
    std::vector<pid_t> layerThreads;
    for (const pid_t thread : threadIds()) {
        if (!testThreads.contains(thread)) {
            layerThreads.push_back(thread);
        }
    }
    ASSERT_GE(layerThreads.size(), 2u) << "the watcher and the reader";
    for (int signal = 0; signal < kSignals; ++signal) {
        for (const pid_t thread : layerThreads) {
            syscall(SYS_tgkill, getpid(), thread, SIGUSR1);
        }
        std::this_thread::sleep_for(2ms);
    }
    expectFrameReadBack(sensor_, sensor, 0);
    sigaction(SIGUSR1, &previous, nullptr);
}

class HidLayerOnAnUnreadableNode : public HidLayerInGuest {
protected:
    HidLayerOnAnUnreadableNode()
        : HidLayerInGuest(
              std::make_unique<UnreadableFirstOpenBackend>(std::make_unique<sensor::HidrawBackend>())) {}
};

// A node that cannot be read through: after three failed reads the reader opens the device
// again, the new node before the old is closed, says so once, and reads on: every report sent
// from then on arrives, and the window is not told of a failure that lasted no time.
TEST_F(HidLayerOnAnUnreadableNode, ReadsThatFailOpenTheNodeAgainAndSaySoOnce) {
    ASSERT_NO_FATAL_FAILURE(plug(sensor_));
    connect();
    eventsUntilListChanged();
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid_.SetReadNotify(sensor, true));
    const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
    while (diagnostics_.lines().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(diagnostics_.lines().size(), 1u) << "the reader did not open the node again";
    expectedDiagnostics_ = diagnostics_.str();
    EXPECT_THAT(expectedDiagnostics_,
                ::testing::MatchesRegex("fairezr: reading the HID device /dev/hidraw[0-9]+ "
                                        "failed 3 times in a row \\(injected read "
                                        "failure\\): it is opened anew, and the reports it "
                                        "held are lost\n"));
    expectFrameReadBack(sensor_, sensor, 0);
    EXPECT_TRUE(hid_.SetReadNotify(sensor, true)) << "it is read";
}

// Devices pulled out while the list is being made, as a sensor, a mouse or a headset may be at
// any moment: each listing holds whole entries of the devices there, and none of those going
// breaks it. The backend's listing is called straight, as the watcher calls it, while four
// devices come and go on another thread.
TEST(HidBackendInGuest, ListingWhileDevicesComeAndGoGivesWholeEntries) {
    constexpr int kCycles = 1000;
    sensor::HidrawBackend backend;
    std::vector<std::unique_ptr<UhidDevice>> devices;
    for (std::uint32_t product = 0x0100; product < 0x0104; ++product) {
        devices.push_back(std::make_unique<UhidDevice>(UhidIdentity{
            "fairezr test coming and going", sensor::kSensorVendorId, product, kDescriptorWithoutReportId}));
    }
    std::atomic<bool> done = false;
    std::atomic<bool> unlisted = false;
    std::thread comingAndGoing([&] {
        for (int cycle = 0; cycle < kCycles && !unlisted; ++cycle) {
            for (const auto& device : devices) {
                device->plug();
            }
            // Every other cycle they go as soon as they came, while the kernel is still
            // making their nodes.
            if (cycle % 2 == 0) {
                for (const auto& device : devices) {
                    unlisted = unlisted || !device->waitListed(kKernelTimeout);
                }
            }
            for (const auto& device : devices) {
                device->unplug();
            }
        }
        done = true;
    });
    std::size_t listings = 0;
    std::size_t entries = 0;
    while (!done) {
        for (const sensor::HidDeviceInfo& device : backend.enumerate()) {
            EXPECT_TRUE(device.path.starts_with("/dev/hidraw")) << device.path;
            EXPECT_FALSE(device.instance.empty()) << device.path;
            EXPECT_EQ(device.vendorId, sensor::kSensorVendorId) << device.path;
            ++entries;
        }
        ++listings;
    }
    comingAndGoing.join();
    EXPECT_FALSE(unlisted) << "a uhid device got no hidraw node";
    EXPECT_GT(entries, 0u) << "the listings never saw the devices there";
    std::printf("hid-vm: %zu listings of %zu entries while devices came and went %d times\n", listings,
                entries, kCycles);
}

} // namespace
} // namespace hid_vm
