/*
 * Plays scripts, and the sensor's own drive, through the HID access interface and checks the
 * events posted and the reports read. The sensor plays without being asked further once Connect is
 * called, so the tests keep in step with it by taking events from the window. A "wait-read" step
 * holds the script until the test, or the program's hook, switches reading on with SetReadNotify.
 * Only then do the bytes of a script become reports, each with an event of its own. The later
 * tests check that Disconnect and the destructor stop the play wherever it is.
 */
#include "sensor/device_event_hook.h"
#include "sensor/simulated/simulated_sensor.h"
#include "tests/support/recording_target.h"

#include <array>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace sensor {
namespace {

using test_support::HidEvent;
using test_support::RecordingTarget;

using Events = std::vector<HidEvent>;
using Report = std::array<std::uint8_t, 2>;

// A mistake in a test's script fails the test here, but the steps before it are still returned and
// played.
std::vector<ScriptStep> scriptOf(const std::string& text) {
    std::istringstream input(text);
    SensorScript script = parseSensorScript(input);
    EXPECT_EQ(script.error, std::nullopt);
    // A member of a local object isn't moved on return by itself, so without std::move the steps
    // would be copied.
    return std::move(script.steps);
}

// The oldest pending report of the device, or nothing: the buffer starts filled so that a
// failed read shows as untouched.
std::optional<Report> readReport(HidAccess& hid, DeviceHandle device) {
    Report buffer{0xAA, 0xAA};
    if (!hid.Read(device, buffer)) {
        EXPECT_EQ(buffer, (Report{0xAA, 0xAA})) << "a failed read wrote the buffer";
        return std::nullopt;
    }
    return buffer;
}

class SimulatedSensorTest : public testing::Test {
protected:
    // The script is already running when this returns, and events may have come by then. A test
    // that has to act at a certain point needs a "wait-read" in its script.
    void play(const std::string& script) {
        sensor.emplace(scriptOf(script));
        sensor->Connect(&window);
    }

    // Declared before the sensor so that it is destroyed after it: the sensor may post until its
    // own destructor has stopped the play.
    RecordingTarget window;
    // Optional because the script is known only in the test body, after the fixture has been made.
    std::optional<SimulatedSensor> sensor;
};

// The program's own hook handles the messages: it switches reading on at the list change and
// decodes the frame.
TEST_F(SimulatedSensorTest, PlaysAScriptToTheProgramsHook) {
    play("plug\nlist-changed\nwait-read\nframe 412\n");
    CounterDecoder decoder;
    DeviceEventHook hook(*sensor, decoder);
    Events events;
    std::vector<DeviceEventHook::Outcome> outcomes;
    // Eight events: the plug, the list change and one for each of the six bytes of the frame.
    while (events.size() < 8) {
        const std::optional<WindowMessage> message = window.next();
        ASSERT_TRUE(message) << "after " << events.size() << " events";
        events.push_back({message->wParam, message->lParam});
        // Each message has to be handled as it comes. The hook switches reading on at the list
        // change, and until then the script stands at "wait-read", so collecting all eight first
        // would wait in vain.
        outcomes.push_back(hook.handle(*message));
    }
    const DeviceHandle device = events[0].device;
    // 0 stands for no device, as in the list change event below.
    EXPECT_NE(device, 0u);
    EXPECT_EQ(events, (Events{{kDevicePlugged, device},
                              {kDeviceListChanged, 0},
                              {kInputReportReady, device},
                              {kInputReportReady, device},
                              {kInputReportReady, device},
                              {kInputReportReady, device},
                              {kInputReportReady, device},
                              {kInputReportReady, device}}));
    EXPECT_EQ(outcomes[0].linkStatus, LinkStatus::Connected);
    // Event 6 brings the fifth byte, 0x02, when all the digits are in, but the distance comes only
    // with the 0xF0 of event 7.
    EXPECT_EQ(outcomes[6].liveDistance, std::nullopt);
    EXPECT_EQ(outcomes[7].liveDistance, 412);
    EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 0, 4, 1, 2}));
}

TEST_F(SimulatedSensorTest, ReadTakesTheOldestReport) {
    play("plug\nwait-read\nbytes 0x10 0x21 0xF7\n");
    const Events plugged = window.takeEvents(1);
    ASSERT_EQ(plugged.size(), 1u);
    const DeviceHandle device = plugged[0].device;
    EXPECT_TRUE(sensor->SetReadNotify(device, true));
    // Waiting for all three events makes sure that the three reports are queued before the first
    // read.
    EXPECT_EQ(window.takeEvents(3), (Events(3, {kInputReportReady, device})));

    // A report is two bytes, a 0x00 and then the byte from the script.
    EXPECT_EQ(readReport(*sensor, device), (Report{0x00, 0x10}));
    EXPECT_EQ(readReport(*sensor, device), (Report{0x00, 0x21}));
    // A buffer of one byte gets only the leading 0x00, yet the read uses up the whole report: 0xF7
    // is gone and the next read finds nothing.
    std::array<std::uint8_t, 1> shortBuffer{0xAA};
    EXPECT_TRUE(sensor->Read(device, shortBuffer));
    EXPECT_EQ(shortBuffer[0], 0x00);
    EXPECT_EQ(readReport(*sensor, device), std::nullopt);
}

// Each device event comes as a step is played, so the plug of the other device marks that
// the bytes before it are through.
TEST_F(SimulatedSensorTest, ASensorThatIsNotReadSendsNothing) {
    play("plug\nbytes 0x11\nframe 5\nplug 04D8:003F\nwait-read\nbytes 0x22\nunplug 04D8:003F\n");
    const Events plugs = window.takeEvents(2);
    ASSERT_EQ(plugs.size(), 2u);
    const DeviceHandle device = plugs[0].device;
    const DeviceHandle other = plugs[1].device;
    EXPECT_EQ(plugs, (Events{{kDevicePlugged, device}, {kDevicePlugged, other}}));
    // The byte 0x11 and the six of the frame were played while reading was off, so they were
    // neither announced nor kept for later.
    EXPECT_EQ(readReport(*sensor, device), std::nullopt);

    EXPECT_TRUE(sensor->SetReadNotify(device, true));
    // One report event, for 0x22 alone. The unplug of the other device shows that the script has
    // gone past it.
    EXPECT_EQ(window.takeEvents(2), (Events{{kInputReportReady, device}, {kDeviceUnplugged, other}}));
    // Switching reading off keeps what is queued.
    EXPECT_TRUE(sensor->SetReadNotify(device, false));
    EXPECT_EQ(readReport(*sensor, device), (Report{0x00, 0x22}));
}

// Both reports are announced and left unread, so the queue isn't empty when the unplug comes.
TEST_F(SimulatedSensorTest, UnplugDropsTheQueueAndKeepsTheIds) {
    play("plug\nwait-read\nbytes 0x10 0x21\nunplug\n");
    const DeviceHandle device = window.takeEvents(1).at(0).device;
    EXPECT_TRUE(sensor->SetReadNotify(device, true));
    EXPECT_EQ(window.takeEvents(3),
              (Events{{kInputReportReady, device}, {kInputReportReady, device}, {kDeviceUnplugged, device}}));

    EXPECT_EQ(readReport(*sensor, device), std::nullopt);
    EXPECT_EQ(sensor->GetVendorID(device), 0x04D8u);
    EXPECT_EQ(sensor->GetProductID(device), 0x0000u);
    // Looking up by IDs finds attached devices only, while the old handle still gives its IDs.
    EXPECT_EQ(sensor->GetHandle(0x04D8, 0x0000), 0u);
    // Reading can't be switched on for a device that has gone, but switching it off still
    // succeeds.
    EXPECT_FALSE(sensor->SetReadNotify(device, true));
    EXPECT_TRUE(sensor->SetReadNotify(device, false));
}

TEST_F(SimulatedSensorTest, APlugAgainIsANewDeviceThatIsNotRead) {
    // The "wait-read" keeps the first device attached until its reading is on. The last plug marks
    // that the byte 0x33 has been played.
    play("plug\nwait-read\nunplug\nplug\nbytes 0x33\nplug 04D8:003F\n");
    const DeviceHandle first = window.takeEvents(1).at(0).device;
    EXPECT_TRUE(sensor->SetReadNotify(first, true));
    const Events events = window.takeEvents(3);
    ASSERT_EQ(events.size(), 3u);
    const DeviceHandle second = events[1].device;
    const DeviceHandle other = events[2].device;
    EXPECT_EQ(events, (Events{{kDeviceUnplugged, first}, {kDevicePlugged, second}, {kDevicePlugged, other}}));
    EXPECT_NE(second, first);
    EXPECT_EQ(sensor->GetHandle(0x04D8, 0x0000), second);
    // Reading was on for the first handle only. The same IDs plugged again start with it off, so
    // 0x33 was dropped.
    EXPECT_EQ(readReport(*sensor, second), std::nullopt);
}

TEST_F(SimulatedSensorTest, TellsDevicesApartByTheirExactIds) {
    // Plugging a device that is attached posts nothing: the unplug comes next.
    play("plug 04D8:003F\nplug\nplug\nunplug 04D8:0001\nunplug 04D8:003F\n");
    // Five steps give three events: the second "plug" finds its device attached, and 04D8:0001 was
    // never plugged in.
    const Events events = window.takeEvents(3);
    ASSERT_EQ(events.size(), 3u);
    const DeviceHandle other = events[0].device;
    const DeviceHandle device = events[1].device;
    EXPECT_EQ(events, (Events{{kDevicePlugged, other}, {kDevicePlugged, device}, {kDeviceUnplugged, other}}));

    EXPECT_EQ(sensor->GetHandle(0x04D8, 0x0000), device);
    EXPECT_EQ(sensor->GetHandle(0x04D8, 0x003F), 0u);
    // Neither a matching vendor alone nor, in the next line, a matching product alone is enough.
    EXPECT_EQ(sensor->GetHandle(0x04D8, 0x0001), 0u);
    EXPECT_EQ(sensor->GetHandle(0x04D9, 0x0000), 0u);
    EXPECT_EQ(sensor->GetVendorID(other), 0x04D8u);
    EXPECT_EQ(sensor->GetProductID(other), 0x003Fu);
}

TEST_F(SimulatedSensorTest, HandlesNeverIssuedAreHarmless) {
    play("plug\n");
    const DeviceHandle device = window.takeEvents(1).at(0).device;
    // No device, the handle after the only one issued, and the largest value.
    for (const DeviceHandle never : {DeviceHandle{0}, device + 1, DeviceHandle{0xFFFFFFFF}}) {
        SCOPED_TRACE(never);
        EXPECT_EQ(sensor->GetVendorID(never), 0u);
        EXPECT_EQ(sensor->GetProductID(never), 0u);
        EXPECT_EQ(readReport(*sensor, never), std::nullopt);
        EXPECT_FALSE(sensor->SetReadNotify(never, true));
    }
}

// The plug comes after an hour's pause, so a count of 0 shows that the pause was broken off and
// not waited out.
TEST_F(SimulatedSensorTest, DisconnectStopsAPauseAndPostsNothingAfterIt) {
    play("pause 3600000\nplug\n");
    sensor->Disconnect();
    window.close();
    EXPECT_EQ(window.postedCount(), 0u);
}

TEST_F(SimulatedSensorTest, DisconnectStopsAScriptThatWaitsForReading) {
    play("plug\nwait-read\nframe 1\n");
    // Once the plug is taken, the script can get no further than "wait-read", as nothing switches
    // reading on.
    window.takeEvents(1);
    sensor->Disconnect();
    window.close();
    EXPECT_EQ(window.postedCount(), 1u);
}

TEST_F(SimulatedSensorTest, DisconnectStopsAStreamOfReports) {
    std::string script = "plug\nwait-read\n";
    // At least 20 s of frames: Disconnect comes long before their end.
    for (int count = 0; count < 20000; ++count) {
        script += "frame " + std::to_string(count) + "\npause 1\n";
    }
    play(script);
    const DeviceHandle device = window.takeEvents(1).at(0).device;
    EXPECT_TRUE(sensor->SetReadNotify(device, true));
    // One report event shows that the stream is running before it is stopped.
    window.takeEvents(1);
    sensor->Disconnect();
    window.close();
    // The whole script would post 1 plug and 20000 frames of 6 bytes, 120001 events. Fewer means
    // that it was cut short.
    EXPECT_LT(window.postedCount(), 1u + 20000u * 6u);
}

// Destruction stops the play as Disconnect does: a sensor never connected has nothing to stop,
// one destroyed in the middle of an hour's pause returns at once, and nothing is posted once
// the destructor returned (the windows are closed then).
TEST(SimulatedSensor, DestructionWithoutConnectOrDisconnect) {
    { SimulatedSensor idle; }

    // Outside the block, so that the window outlives the sensor and can still be checked after its
    // destructor.
    RecordingTarget pausingWindow;
    {
        SimulatedSensor pausing(scriptOf("plug\npause 3600000\nunplug\n"));
        pausing.Connect(&pausingWindow);
        // The first device gets handle 1. Taking its event also makes sure that the play has
        // started before the destructor runs.
        EXPECT_EQ(pausingWindow.takeEvents(1), (Events{{kDevicePlugged, 1}}));
    }
    pausingWindow.close();
    EXPECT_EQ(pausingWindow.postedCount(), 1u);

    RecordingTarget drivingWindow;
    {
        // Destroyed right after Connect, when the drive may not have posted anything yet, so no
        // count is checked.
        SimulatedSensor driving;
        driving.Connect(&drivingWindow);
    }
    drivingWindow.close();
}

// The driver plugs the sensor in by itself and, once the program reads it, sends frames
// with counts going up from 0, one metre at a time.
TEST(SimulatedSensor, DrivesOnItsOwnWithoutAScript) {
    RecordingTarget window;
    SimulatedSensor sensor;
    CounterDecoder decoder;
    DeviceEventHook hook(sensor, decoder);
    sensor.Connect(&window);

    std::vector<HidEvent> firstEvents;
    std::vector<std::int32_t> distances;
    // The hook gives a distance only at the end of a frame, so this loop runs through many more
    // than three messages.
    while (distances.size() < 3) {
        const std::optional<WindowMessage> message = window.next();
        ASSERT_TRUE(message) << "after " << distances.size() << " frames";
        if (firstEvents.size() < 2) {
            firstEvents.push_back({message->wParam, message->lParam});
        }
        // This tests whether there is a distance and not its value, so the first one, 0, is
        // counted.
        if (const auto distance = hook.handle(*message).liveDistance) {
            distances.push_back(*distance);
        }
    }
    sensor.Disconnect();
    window.close();

    ASSERT_EQ(firstEvents.size(), 2u);
    EXPECT_EQ(firstEvents[0].code, kDevicePlugged);
    // Asked after Disconnect: the sensor still knows the IDs of the handles it gave out.
    EXPECT_EQ(sensor.GetVendorID(firstEvents[0].device), 0x04D8u);
    EXPECT_EQ(sensor.GetProductID(firstEvents[0].device), 0x0000u);
    EXPECT_EQ(firstEvents[1].code, kDeviceListChanged);
    EXPECT_EQ(distances, (std::vector<std::int32_t>{0, 1, 2}));
}

} // namespace
} // namespace sensor
