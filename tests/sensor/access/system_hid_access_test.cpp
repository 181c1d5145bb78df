/*
 * Runs the HID access layer against a HID system in memory and a window that records what is
 * posted to it. A test changes the fake system and wakes the watcher, which enumerates the devices
 * and posts what came and went; the test then asks for reports by handle, and a reader posts an
 * event for each one it queues. As these threads run beside the test, it waits for events,
 * enumerations or opens before it checks anything. Positions in the window's growing event list
 * tell new events from earlier ones of the same kind.
 */
#include "sensor/access/device_table.h"
#include "sensor/access/open_failure_message.h"
#include "sensor/access/system_hid_access.h"
#include "tests/sensor/access/fake_hid_system.h"
#include "tests/sensor/access/synchronised_stream.h"
#include "tests/support/recording_target.h"
#include "tests/support/report_descriptors.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <stop_token>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace sensor::testing {
namespace {

using test_support::HidEvent;
using test_support::listChanged;
using test_support::plugged;
using test_support::RecordingTarget;
using test_support::reportReady;
using test_support::unplugged;

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fills a buffer before a Read, so that bytes left alone can be told from written ones; a filler
// of zero would look like the report ID 0.
constexpr std::uint8_t kUntouched = 0xEE;
using ReportBuffer = std::array<std::uint8_t, kMaxInputReportSize>;

// The other fields keep their defaults: the device opens without failure and its descriptor
// declares no report ID, so a report sent as 21 is read as 00 21.
FakeHidSystem::Device hidDevice(std::string path, std::uint16_t vendorId, std::uint16_t productId) {
    FakeHidSystem::Device device;
    device.path = std::move(path);
    device.vendorId = vendorId;
    device.productId = productId;
    return device;
}

// The sensor's product ID is 0, a value that careless code would take for "none". Each of the
// other two shares one ID with it, so a lookup that compares only the vendor or only the product
// can find the wrong device.
const FakeHidSystem::Device kSensor = hidDevice("/dev/hidraw0", 0x04D8, 0x0000);
const FakeHidSystem::Device kOtherProduct = hidDevice("/dev/hidraw1", 0x04D8, 0x003F);
const FakeHidSystem::Device kOtherVendor = hidDevice("/dev/hidraw2", 0x04D9, 0x0000);

ReportBuffer untouchedBuffer() {
    ReportBuffer buffer;
    buffer.fill(kUntouched);
    return buffer;
}

// A buffer as a Read of `report` leaves it: the report first, the rest untouched.
ReportBuffer bufferHolding(const std::vector<std::uint8_t>& report) {
    // The copy checks no bounds: a report given here must fit in kMaxInputReportSize bytes.
    ReportBuffer buffer = untouchedBuffer();
    std::copy(report.begin(), report.end(), buffer.begin());
    return buffer;
}

// Each test starts with a system without devices and an access layer that is not connected, so a
// test can set up the system before it calls connect().
class SystemHidAccessTest : public ::testing::Test {
protected:
    // Connects and returns the events that Connect posted.
    std::vector<HidEvent> connect(std::size_t expectedEvents) {
        // Callers expect one event per attached device and one for the list change that closes
        // them: connect(2) goes with one device, connect(4) with three.
        hid.Connect(&window);
        return window.waitForEvents(expectedEvents);
    }

    // Waits for `count` events after the first `from`, and returns those that came after them.
    std::vector<HidEvent> eventsAfter(std::size_t from, std::size_t count) const {
        // The window counts from its first event: eventsAfter(2, 2) waits for four in all and
        // returns those from index 2 on. Events beyond `count` are returned too, so a comparison
        // with an exact list also catches a surplus one. If the wait ends with fewer than `from`
        // events, the min keeps the range valid and the result is empty.
        const std::vector<HidEvent> events = window.waitForEvents(from + count);
        return {events.begin() + static_cast<std::ptrdiff_t>(std::min(from, events.size())), events.end()};
    }

    // Looked up anew at each call: it gives 0 while no sensor is listed and another handle after a
    // re-plug. A test that needs the handle of a gone sensor has to keep it from before.
    DeviceHandle sensorHandle() { return hid.GetHandle(0x04D8, 0x0000); }

    // Waits up to the deadline for `count` lines of diagnostics, read while readers run.
    bool waitForDiagnostics(std::size_t count) {
        // The stream has nothing to wait on, so it is polled every 10 ms. The steady clock keeps
        // the deadline right when the system's time is set.
        const auto deadline = std::chrono::steady_clock::now() + FakeHidSystem::kDeadline;
        while (diagnostics.lines().size() < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // The order matters: members are destroyed from the last to the first, so the access layer
    // goes before the system, the stream and the window that its threads use. Declared earlier, it
    // could still reach them after their end.
    FakeHidSystem system;
    SynchronisedStream diagnostics;
    RecordingTarget window;
    SystemHidAccess hid{system.backend(), diagnostics};
};

TEST_F(SystemHidAccessTest, ConnectReportsTheAttachedDevicesAsPluggedThenTheListChanged) {
    system.attach(kOtherProduct);
    system.attach(kSensor);
    system.attach(kOtherVendor);

    const std::vector<HidEvent> events = connect(4);

    ASSERT_EQ(events.size(), 4u);
    // A set drops duplicates, so a size of 3 means three different handles.
    const std::set<DeviceHandle> handles{events[0].device, events[1].device, events[2].device};
    EXPECT_EQ(handles.size(), 3u) << "one handle per device";
    EXPECT_FALSE(handles.contains(0));
    EXPECT_EQ(events, (std::vector{plugged(events[0].device), plugged(events[1].device),
                                   plugged(events[2].device), listChanged()}));
    // Asked through the handles in the order of the events, so the comparison below also shows
    // that the plug events follow the order in which the devices were attached.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> ids{
        {hid.GetVendorID(events[0].device), hid.GetProductID(events[0].device)},
        {hid.GetVendorID(events[1].device), hid.GetProductID(events[1].device)},
        {hid.GetVendorID(events[2].device), hid.GetProductID(events[2].device)}};
    EXPECT_THAT(ids, ElementsAre(std::pair{0x04D8u, 0x003Fu}, std::pair{0x04D8u, 0x0000u},
                                 std::pair{0x04D9u, 0x0000u}));
}

TEST_F(SystemHidAccessTest, ConnectWithNoDeviceReportsTheListChangedAlone) {
    // The list change comes even when there is nothing to list, so the window hears of every
    // successful Connect, and a lookup then gives 0, the handle of no device.
    EXPECT_EQ(connect(1), std::vector{listChanged()});
    EXPECT_EQ(sensorHandle(), 0u);
}

TEST_F(SystemHidAccessTest, GetHandleMatchesBothIdsExactly) {
    // Listed first, so that taking product 0 as "any product" would find it.
    system.attach(kOtherProduct);
    system.attach(kSensor);
    system.attach(kOtherVendor);
    const std::vector<HidEvent> events = connect(4);
    ASSERT_EQ(events.size(), 4u);
    // The plug events follow the order of the attach calls above, which gives each handle its
    // device without using GetHandle, the method under test.
    const DeviceHandle otherProduct = events[0].device;
    const DeviceHandle sensor = events[1].device;
    const DeviceHandle otherVendor = events[2].device;

    // The last row guards against narrowing: cut to 16 bits, 0x104D8 becomes 0x04D8 and would find
    // the sensor.
    const struct {
        const char* name;
        std::uint32_t vendorId;
        std::uint32_t productId;
        DeviceHandle expected;
    } cases[] = {
        {"sensor, product 0", 0x04D8, 0x0000, sensor},
        {"other product of the same vendor", 0x04D8, 0x003F, otherProduct},
        {"other vendor, product 0", 0x04D9, 0x0000, otherVendor},
        {"product attached nowhere", 0x04D8, 0x0001, 0},
        {"vendor 0 and product 0 are no wildcards", 0x0000, 0x0000, 0},
        {"IDs compared on all 32 bits", 0x104D8, 0x0000, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(hid.GetHandle(row.vendorId, row.productId), row.expected) << row.name;
    }
}

TEST_F(SystemHidAccessTest, AHandleNeverIssuedIsHarmless) {
    const auto expectHarmless = [this](DeviceHandle device) {
        SCOPED_TRACE(device);
        EXPECT_EQ(hid.GetVendorID(device), 0u);
        EXPECT_EQ(hid.GetProductID(device), 0u);
        ReportBuffer buffer = untouchedBuffer();
        EXPECT_FALSE(hid.Read(device, buffer));
        EXPECT_EQ(buffer, untouchedBuffer());
        EXPECT_FALSE(hid.SetReadNotify(device, true));
        EXPECT_FALSE(hid.SetReadNotify(device, false));
    };
    // Asked before Connect, when no handle has been issued, not even the low number 1.
    expectHarmless(0);
    expectHarmless(1);

    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ASSERT_NE(sensor, 0u);
    // Zero, the number after the only handle issued so far, and the largest one: a check that only
    // compares with zero would let the last two through.
    for (const DeviceHandle device : {DeviceHandle{0}, sensor + 1, DeviceHandle{0xFFFFFFFF}}) {
        expectHarmless(device);
    }
    // A refused SetReadNotify must not fall back on the one device that is there.
    EXPECT_EQ(system.opens(kSensor.path), 0);
}

TEST_F(SystemHidAccessTest, EachChangeReportsTheDevicesThatCameOrWentThenTheListChanged) {
    system.attach(kSensor);
    // The base for the offsets below: the plug adds two events and the unplug two more, so the
    // last change starts at atConnect + 4.
    const std::size_t atConnect = connect(2).size();
    const DeviceHandle sensor = sensorHandle();

    system.plug(kOtherProduct);
    std::vector<HidEvent> events = eventsAfter(atConnect, 2);
    ASSERT_EQ(events.size(), 2u);
    const DeviceHandle otherProduct = events[0].device;
    EXPECT_EQ(events, (std::vector{plugged(otherProduct), listChanged()}));
    EXPECT_NE(otherProduct, sensor);
    EXPECT_EQ(hid.GetHandle(0x04D8, 0x003F), otherProduct);

    system.unplug(kSensor.path);
    EXPECT_EQ(eventsAfter(atConnect + 2, 2), (std::vector{unplugged(sensor), listChanged()}));
    EXPECT_EQ(hid.GetVendorID(sensor), 0x04D8u) << "the IDs of a gone device stay known";
    EXPECT_EQ(hid.GetProductID(sensor), 0x0000u);
    EXPECT_EQ(sensorHandle(), 0u);

    // One change in which a device went and two came: the unplugs come first.
    system.detach(kOtherProduct.path);
    // It has the sensor's IDs at another path, so sensorHandle() gives this device's handle from
    // now on.
    system.attach(hidDevice("/dev/hidraw3", 0x04D8, 0x0000));
    system.attach(kOtherVendor);
    // Neither detach nor attach wakes the watcher, so this single wake makes one change of all
    // three.
    system.notifyChange();
    events = eventsAfter(atConnect + 4, 4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events, (std::vector{unplugged(otherProduct), plugged(sensorHandle()),
                                   plugged(hid.GetHandle(0x04D9, 0x0000)), listChanged()}));
}

// The IDs are asked for at every report, and answered without the lock while the table stays as
// it was: once the table has forgotten a gone device, its IDs read 0 even right after they were asked.
TEST_F(SystemHidAccessTest, AGoneDeviceForgottenReadsAsNoDeviceAfterItsIdsWereAsked) {
    system.attach(kSensor);
    const std::size_t atConnect = connect(2).size();
    const DeviceHandle sensor = sensorHandle();
    ASSERT_EQ(hid.GetVendorID(sensor), 0x04D8u);
    ASSERT_EQ(hid.GetProductID(sensor), 0x0000u);

    // The sensor goes with the first change, and as many others as the table keeps with the next.
    const std::size_t others = DeviceTable::kGoneDevicesKept;
    system.detach(kSensor.path);
    for (std::size_t other = 0; other < others; ++other) {
        // Numbered from 10 to keep clear of the paths of the constants above, and with another
        // vendor, so that none can pass for the sensor.
        system.attach(hidDevice("/dev/hidraw" + std::to_string(10 + other), 0x04D9, 0x0000));
    }
    system.notifyChange();
    // One unplug, a plug for each of the others and the list change make others + 2 events.
    ASSERT_EQ(eventsAfter(atConnect, others + 2).size(), others + 2);
    EXPECT_EQ(hid.GetVendorID(sensor), 0x04D8u) << "the IDs of a gone device stay known";
    for (std::size_t other = 0; other < others; ++other) {
        system.detach("/dev/hidraw" + std::to_string(10 + other));
    }
    system.notifyChange();
    // Here there is no plug: one unplug for each of the others and the list change make others +
    // 1. With these gone too, the table holds more gone devices than it keeps, and the sensor,
    // which went first, is dropped.
    ASSERT_EQ(eventsAfter(atConnect + others + 2, others + 1).size(), others + 1);

    EXPECT_EQ(hid.GetVendorID(sensor), 0u);
    EXPECT_EQ(hid.GetProductID(sensor), 0u);
}

// Pulled out and put back between two looks, at the same path: the device that went is
// unplugged, the one that came plugged, and the new one is read.
TEST_F(SystemHidAccessTest, ADevicePutBackAtItsPathBetweenTwoLooksIsUnpluggedAndPluggedAgain) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle first = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(first, true));

    system.detach(kSensor.path);
    system.attach(kSensor);
    // The path and the IDs are the same as at the last look, so only the instance tells the
    // watcher that this is another device.
    system.notifyChange();
    const std::vector<HidEvent> events = eventsAfter(2, 3);

    const DeviceHandle second = sensorHandle();
    EXPECT_NE(second, first);
    EXPECT_EQ(events, (std::vector{unplugged(first), plugged(second), listChanged()}));
    // The path can be opened again, but the old handle stands for the instance that went and must
    // not reach the new one.
    EXPECT_FALSE(hid.SetReadNotify(first, true));
    ASSERT_TRUE(hid.SetReadNotify(second, true));
    system.send(kSensor.path, {0x21});
    ASSERT_TRUE(window.waitForEvent(reportReady(second)));
    ReportBuffer buffer = untouchedBuffer();
    ASSERT_TRUE(hid.Read(second, buffer));
    EXPECT_EQ(buffer, bufferHolding({0x00, 0x21}));
    // One and not two: the reader of the first instance has closed it.
    EXPECT_EQ(system.openDevices(), 1);
}

TEST_F(SystemHidAccessTest, ADeviceThatComesBackIsANewInstanceWithANewHandle) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle first = sensorHandle();

    system.unplug(kSensor.path);
    // The result is not needed, the wait is: without it, the watcher could see the unplug and the
    // plug in one look, and their events would no longer come as two changes.
    eventsAfter(2, 2);
    system.plug(kSensor);
    const std::vector<HidEvent> events = eventsAfter(4, 2);

    const DeviceHandle second = sensorHandle();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(events, (std::vector{plugged(second), listChanged()}));
    EXPECT_EQ(hid.GetVendorID(first), 0x04D8u);
}

TEST_F(SystemHidAccessTest, AWakeThatFindsNoChangePostsNothing) {
    system.attach(kSensor);
    connect(2);
    const int enumerations = system.enumerations();

    system.notifyChange();
    // The empty look has to end before the plug. Otherwise it could find the new device itself,
    // and no wake without a change would have been tested.
    ASSERT_TRUE(system.waitForEnumerations(enumerations + 1));
    system.plug(kOtherProduct);

    // Had the empty wake posted anything, it would come before the plug's events.
    const std::vector<HidEvent> events = eventsAfter(2, 2);
    EXPECT_EQ(events, (std::vector{plugged(hid.GetHandle(0x04D8, 0x003F)), listChanged()}));
}

TEST_F(SystemHidAccessTest, ReadNotifyOpensTheDeviceOnceAndOffStopsReadingIt) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();

    EXPECT_TRUE(hid.SetReadNotify(sensor, true));
    // Asking again for a device that is being read succeeds and leaves it as it is; a second open
    // would show in the count below.
    EXPECT_TRUE(hid.SetReadNotify(sensor, true));
    EXPECT_EQ(system.opens(kSensor.path), 1);
    system.send(kSensor.path, {0x21});
    // Waits until the report is queued, since switching off first could end the reader before it
    // has read anything.
    ASSERT_TRUE(window.waitForEvent(reportReady(sensor)));

    EXPECT_TRUE(hid.SetReadNotify(sensor, false));
    // Checked without a wait: SetReadNotify(false) returns only after the reader has ended.
    EXPECT_EQ(system.openDevices(), 0) << "switched off, the reader has closed the device";
    ReportBuffer buffer = untouchedBuffer();
    EXPECT_TRUE(hid.Read(sensor, buffer)) << "a report read before stays pending";
    EXPECT_EQ(buffer, bufferHolding({0x00, 0x21}));
}

TEST_F(SystemHidAccessTest, ReadWithNothingPendingLeavesTheBufferAsItIs) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ReportBuffer buffer = untouchedBuffer();

    EXPECT_FALSE(hid.Read(sensor, buffer)) << "not read yet";
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));
    EXPECT_FALSE(hid.Read(sensor, buffer)) << "reading, nothing sent";
    system.send(kSensor.path, {0x21});
    ASSERT_TRUE(window.waitForEvent(reportReady(sensor)));
    ASSERT_TRUE(hid.Read(sensor, buffer));
    // Filled again, so that a Read that handed out the same report twice, or wrote without having
    // one, would show.
    buffer = untouchedBuffer();
    EXPECT_FALSE(hid.Read(sensor, buffer)) << "the one report was taken";
    EXPECT_EQ(buffer, untouchedBuffer());
}

// Sent as fast as the sender can, or one every 50 us, where the reader waits for reports and
// rests between its gulps of them.
class SystemHidAccessReportStreamTest : public SystemHidAccessTest,
                                        public ::testing::WithParamInterface<std::chrono::microseconds> {};

TEST_P(SystemHidAccessReportStreamTest, AStreamOfReportsIsQueuedWholeAndInOrder) {
    constexpr int kReports = 10000;
    system.attach(kSensor);
    // The index of the next event to handle; it starts behind the events of Connect.
    std::size_t seen = connect(2).size();
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));

    const std::chrono::microseconds pace = GetParam();
    std::jthread sender([this, pace] {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < kReports; ++i) {
            // Each send has its own moment counted from the start, so a late one does not delay
            // those after it. At 50 us the 10000 reports take about half a second; at pace 0 each
            // moment has already passed and there is no sleep.
            std::this_thread::sleep_until(started + pace * i);
            // Each report carries its number, low byte first: 9999 is 0x270F and goes out as 0F
            // 27. The 10000 numbers fit in two bytes, so none comes twice.
            system.send(kSensor.path,
                        {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8)});
        }
    });
    // Read while the reader queues, as the window does: one report per event.
    int next = 0;
    while (next < kReports) {
        // Waits for one new event but then handles all that have come, so the test keeps up with a
        // fast sender.
        const std::vector<HidEvent> events = window.waitForEvents(seen + 1);
        ASSERT_GT(events.size(), seen) << "no event for report " << next;
        for (; seen < events.size(); ++seen, ++next) {
            ASSERT_EQ(events[seen], reportReady(sensor));
            ReportBuffer buffer = untouchedBuffer();
            ASSERT_TRUE(hid.Read(sensor, buffer)) << "report " << next;
            ASSERT_EQ(buffer[0], 0x00);
            // Puts the number together again behind the report ID: 00 0F 27 gives 0x0F | 0x2700,
            // which is 9999. A lost, doubled or swapped report breaks the count at once.
            ASSERT_EQ(buffer[1] | buffer[2] << 8, next);
        }
    }
    EXPECT_EQ(next, kReports);
    ReportBuffer buffer = untouchedBuffer();
    // As many reads as events have emptied the queue, so no report was queued without its event.
    EXPECT_FALSE(hid.Read(sensor, buffer));
}

INSTANTIATE_TEST_SUITE_P(Paces, SystemHidAccessReportStreamTest,
                         ::testing::Values(std::chrono::microseconds(0), std::chrono::microseconds(50)),
                         [](const ::testing::TestParamInfo<std::chrono::microseconds>& pace) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names: 50 us becomes OneEvery50us.
                             return pace.param.count() == 0
                                        ? std::string("AtOnce")
                                        : "OneEvery" + std::to_string(pace.param.count()) + "us";
                         });

TEST_F(SystemHidAccessTest, ALongReportIsCutToTheBuffer) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));
    std::vector<std::uint8_t> longReport(100);
    for (std::size_t i = 0; i < longReport.size(); ++i) {
        // Counts from 1, so that behind the report ID each data byte equals its index in the
        // buffer and none can be taken for the ID 0.
        longReport[i] = static_cast<std::uint8_t>(i + 1);
    }
    // Sent twice, one for each of the two reads below.
    system.send(kSensor.path, longReport);
    system.send(kSensor.path, longReport);
    ASSERT_EQ(eventsAfter(2, 2).size(), 2u);

    // Each read gets a span inside a larger array: what lies past the span must stay as it was.
    std::array<std::uint8_t, kMaxInputReportSize + 5> memory;
    memory.fill(kUntouched);
    // The buffer holds 65 bytes: the ID and the data bytes 1 to 64. The other 36 of the 100 do not
    // fit and must not run into the five spare bytes behind the span.
    ASSERT_TRUE(hid.Read(sensor, std::span(memory).first(kMaxInputReportSize)));
    EXPECT_EQ(memory[0], 0x00);
    EXPECT_TRUE(std::equal(memory.begin() + 1, memory.begin() + kMaxInputReportSize, longReport.begin()))
        << "the first 64 data bytes";
    EXPECT_TRUE(std::all_of(memory.begin() + kMaxInputReportSize, memory.end(),
                            [](std::uint8_t byte) { return byte == kUntouched; }));

    memory.fill(kUntouched);
    // The length of the span sets the cut, not kMaxInputReportSize: two bytes take the ID and the
    // first data byte.
    ASSERT_TRUE(hid.Read(sensor, std::span(memory).first(2)));
    EXPECT_EQ(memory[0], 0x00);
    EXPECT_EQ(memory[1], 0x01);
    EXPECT_TRUE(
        std::all_of(memory.begin() + 2, memory.end(), [](std::uint8_t byte) { return byte == kUntouched; }));
}

TEST_F(SystemHidAccessTest, AnUnplugMidStreamDropsTheQueueAndEndsTheReader) {
    system.attach(kSensor);
    const std::size_t atConnect = connect(2).size();
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));
    {
        // The jthread asks for the stop and joins at the end of this block. So the sender has
        // ended before the events are looked at, and sends nothing to the device that is plugged
        // in later at the same path.
        std::jthread sender([this](std::stop_token stop) {
            for (std::uint8_t i = 0; !stop.stop_requested(); ++i) {
                system.send(kSensor.path, {i});
            }
        });
        // Lets a hundred reports come first, so that the device is pulled out while its reader is
        // busy.
        window.waitForEvents(atConnect + 100);
        system.unplug(kSensor.path);
        // Searched from atConnect on, as the list change of Connect would otherwise answer at
        // once.
        ASSERT_TRUE(window.waitForEvent(listChanged(), atConnect));
    }

    const std::vector<HidEvent> events = window.events();
    const auto unplug = std::find(events.begin() + atConnect, events.end(), unplugged(sensor));
    ASSERT_NE(unplug, events.end());
    // Up to the unplug there is nothing but reports, and after it only the list change: an event
    // for a gone device would send the window to read from a handle that has nothing more to give.
    EXPECT_TRUE(std::all_of(events.begin() + atConnect, unplug,
                            [&](const HidEvent& e) { return e == reportReady(sensor); }));
    EXPECT_EQ(std::vector(unplug, events.end()), (std::vector{unplugged(sensor), listChanged()}))
        << "nothing of the gone device after its unplug";
    ReportBuffer buffer = untouchedBuffer();
    EXPECT_FALSE(hid.Read(sensor, buffer)) << "its queue went with it";
    EXPECT_EQ(system.openDevices(), 0);
    EXPECT_EQ(hid.GetVendorID(sensor), 0x04D8u);
    EXPECT_FALSE(hid.SetReadNotify(sensor, true));

    // Back again: a new device, read after the next list change as the window does.
    system.plug(kSensor);
    // The search starts behind the events already seen, which hold two earlier list changes.
    ASSERT_TRUE(window.waitForEvent(listChanged(), events.size()));
    const DeviceHandle again = sensorHandle();
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, sensor);
    ASSERT_TRUE(hid.SetReadNotify(again, true));
    system.send(kSensor.path, {0x21});
    ASSERT_TRUE(window.waitForEvent(reportReady(again), events.size()));
    ASSERT_TRUE(hid.Read(again, buffer));
    EXPECT_EQ(buffer, bufferHolding({0x00, 0x21}));
}

TEST_F(SystemHidAccessTest, AReportPostedAsTheDeviceGoesComesBeforeItsUnplug) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));
    // Holds the report's event at the window, which keeps its post unfinished while the device
    // goes.
    window.hold(kInputReportReady);
    system.send(kSensor.path, {0x21});
    ASSERT_TRUE(window.waitHeld());

    const int enumerations = system.enumerations();
    system.unplug(kSensor.path);
    // By now the watcher has enumerated without the sensor while the report is still held. Without
    // this wait, the right order could come about by mere timing.
    ASSERT_TRUE(system.waitForEnumerations(enumerations + 1));
    window.release();

    EXPECT_EQ(eventsAfter(2, 3), (std::vector{reportReady(sensor), unplugged(sensor), listChanged()}));
}

// A failed read is tried again on the same device; every kReadsBeforeReopening failures in a
// row, the device is closed and opened again. Failures that end quickly print nothing.
TEST_F(SystemHidAccessTest, AFailedReadIsTriedAgainAndADeviceThatKeepsFailingIsOpenedAgain) {
    constexpr int kRound = DeviceReader::kReadsBeforeReopening;
    const struct {
        const char* name;
        int failures;
        // Counts the open that the row starts with, so 1 means that the device was not opened
        // again. With rounds of 3, the last row has 10 failures: they open it anew after the 3rd,
        // 6th and 9th, which makes 4.
        int opens;
    } cases[] = {
        {"one read interrupted by a signal", 1, 1},
        {"failures short of a round", kRound - 1, 1},
        {"one round: opened again", kRound, 2},
        {"three rounds and one more failure", 3 * kRound + 1, 4},
    };
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));
    int opens = 1;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::size_t before = window.events().size();
        // Set before the report is sent, or the reader could take the report first and leave the
        // failures to the next row.
        system.failReads(kSensor.path, "Interrupted system call", row.failures);
        system.send(kSensor.path, {0x21});
        ASSERT_TRUE(window.waitForEvent(reportReady(sensor), before));
        ReportBuffer buffer = untouchedBuffer();
        ASSERT_TRUE(hid.Read(sensor, buffer));
        EXPECT_EQ(buffer, bufferHolding({0x00, 0x21}));
        // The device is already open when a row starts, so only the further opens are added. Over
        // the four rows the total goes 1, 1, 2, 5.
        opens += row.opens - 1;
        EXPECT_EQ(system.opens(kSensor.path), opens);
        EXPECT_EQ(system.openDevices(), 1);
    }
    EXPECT_EQ(window.events().size(), 2u + std::size(cases)) << "no event but the reports";
    // Ends the reader, so that no line can be added while they are compared.
    hid.Disconnect();
    // Once for each run of failures that opened the device again: what it held was lost.
    const std::string reopened =
        "fairezr: reading the HID device /dev/hidraw0 failed 3 times in a row "
        "(Interrupted system call): it is opened anew, and the reports it held are lost";
    // Two lines, from the last two rows: the three rounds of the last row are one run of failures
    // and are told once.
    EXPECT_THAT(diagnostics.lines(), ElementsAre(reopened, reopened));
}

TEST_F(SystemHidAccessTest, ADeviceThatKeepsFailingIsToldOnceAndReadAgainWhenItRecovers) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));

    std::size_t from = window.events().size();
    system.failReads(kSensor.path, "Input/output error", -1);
    // The first open and five more, so the reader is well past its first round and goes on trying.
    ASSERT_TRUE(system.waitForOpens(kSensor.path, 6)) << "closed and opened again, ever less often";
    ASSERT_TRUE(waitForDiagnostics(2));
    ASSERT_TRUE(window.waitForEvent(listChanged(), from)) << "the window is told that it is not read";
    // The device still has its reader, but the answer is a failure of its own kind, so that the
    // window can tell a device that fails from one that is denied.
    const ReadNotifyResult failing = hid.SetReadNotify(sensor, true);
    ASSERT_FALSE(failing);
    EXPECT_EQ(failing.failure().kind, NotRead::Failing);
    // Taken again here, so that the wait for the recovery is not answered by the list change that
    // told of the failure.
    from = window.events().size();
    system.stopFailing(kSensor.path);
    system.send(kSensor.path, {0x21});
    ASSERT_TRUE(window.waitForEvent(reportReady(sensor)));
    ReportBuffer buffer = untouchedBuffer();
    ASSERT_TRUE(hid.Read(sensor, buffer));
    EXPECT_EQ(buffer, bufferHolding({0x00, 0x21}));
    EXPECT_TRUE(window.waitForEvent(listChanged(), from)) << "the window is told that it is read again";
    EXPECT_TRUE(hid.SetReadNotify(sensor, true));

    hid.Disconnect();
    // Six opens or more leave two lines, one for the first reopening and one for the lasting
    // failure. The recovery adds none: the window learns of it by the list change.
    EXPECT_THAT(
        diagnostics.lines(),
        ElementsAre("fairezr: reading the HID device /dev/hidraw0 failed 3 times in a row (Input/output "
                    "error): it is opened anew, and the reports it held are lost",
                    "fairezr: reading the HID device /dev/hidraw0 fails (Input/output error); trying "
                    "again until it works or is pulled out"));
}

// The reader sees the device go before the watcher does: it ends, and says nothing.
TEST_F(SystemHidAccessTest, ADeviceThatGoesEndsItsReaderSilently) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));

    // Takes the device away without waking the watcher, so its reader alone can notice.
    system.detach(kSensor.path);
    // The reader must have closed the device before the watcher is woken, or the watcher might be
    // the one to end it.
    ASSERT_TRUE(system.waitForOpenDevices(0));
    system.notifyChange();
    ASSERT_TRUE(window.waitForEvent(unplugged(sensor)));

    hid.Disconnect();
    EXPECT_EQ(system.opens(kSensor.path), 1) << "a device that is gone is not opened again";
    EXPECT_EQ(diagnostics.str(), "");
}

// The node hangs up while the device stays listed as the same instance, its driver unbound and
// bound again at once, before the watcher looked; nothing else tells the layer. The reader that
// ended makes the watcher look, which offers the device to the window again with a device list
// change; the window's SetReadNotify opens it again, and its reports come under the same handle.
TEST_F(SystemHidAccessTest, AReaderWhoseNodeHangsUpWhileItStaysListedIsOfferedAgainAndReadAgain) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));
    ReportBuffer buffer = untouchedBuffer();
    // The first report is read before the hang-up and the second after it, through the same
    // handle.
    for (const std::uint8_t dataByte : {0x21, 0x32}) {
        const std::size_t from = window.events().size();
        system.send(kSensor.path, {dataByte});
        ASSERT_TRUE(window.waitForEvent(reportReady(sensor), from));
        ASSERT_TRUE(hid.Read(sensor, buffer));
        EXPECT_EQ(buffer[1], dataByte);
        if (dataByte == 0x21) {
            const std::size_t hungUp = window.events().size();
            system.hangUp(kSensor.path);
            // The exact comparison also rules out an unplug or a plug: the instance is the same,
            // so only the list change may come.
            ASSERT_EQ(eventsAfter(hungUp, 1), std::vector{listChanged()})
                << "the device stays, unplugged by none";
            EXPECT_GE(system.lookAgains(), 1) << "the watcher was woken by the reader";
            ASSERT_TRUE(hid.SetReadNotify(sensor, true));
            EXPECT_EQ(system.opens(kSensor.path), 2) << "the window opened it again";
        }
    }
    EXPECT_EQ(sensorHandle(), sensor);
    const int enumerations = system.enumerations();
    // One more look with nothing new: had the layer kept the device marked as to be offered,
    // another list change would follow and break the count below.
    system.notifyChange();
    ASSERT_TRUE(system.waitForEnumerations(enumerations + 1));
    hid.Disconnect();
    // Two events from Connect, two reports and one list change.
    EXPECT_EQ(window.events().size(), 2u + 2u + 1u) << "no list change but the one that offered it again";
    EXPECT_EQ(diagnostics.str(), "");
}

// Pulled out just as the window opens it, before the watcher has looked: the open finds it gone,
// which is no fault, and says nothing; the unplug follows.
TEST_F(SystemHidAccessTest, ADeviceThatGoesAsTheWindowOpensItPrintsNothing) {
    system.attach(kSensor);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    // The watcher is not woken yet, so the handle still stands for a listed device and
    // SetReadNotify really tries to open it.
    system.detach(kSensor.path);
    EXPECT_FALSE(hid.SetReadNotify(sensor, true));
    system.notifyChange();
    ASSERT_TRUE(window.waitForEvent(unplugged(sensor)));
    hid.Disconnect();
    EXPECT_EQ(diagnostics.str(), "");
}

// The kind decides the answer to the window and whether the advice is given; the text is only
// printed.
const fairezr::Failure<OpenFailure> kPermissionDenied{OpenFailure::AccessDenied, "Permission denied"};

TEST_F(SystemHidAccessTest, ADeviceThatCannotBeOpenedIsReportedOnceOnOneLine) {
    FakeHidSystem::Device locked = kSensor;
    locked.openFailure = kPermissionDenied;
    system.attach(locked);
    const std::vector<HidEvent> atConnect = connect(2);
    const DeviceHandle sensor = sensorHandle();

    // The second request is refused like the first but must not print again; the window may ask at
    // each list change, and each would add a line.
    for (int ask = 0; ask < 2; ++ask) {
        const ReadNotifyResult refused = hid.SetReadNotify(sensor, true);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.failure().kind, NotRead::AccessDenied) << "the window names the remedy";
    }

    const std::vector<std::string> printed = diagnostics.lines();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_THAT(printed[0], AllOf(HasSubstr("/dev/hidraw0"), HasSubstr("Permission denied"),
                                  HasSubstr(FakeHidSystem::kAccessDeniedAdvice)));
    // A refused open posts nothing: the window has its answer from the return value.
    EXPECT_EQ(window.events(), atConnect) << "the link status is left to the device events";
    EXPECT_EQ(sensorHandle(), sensor);
}

// The backend's advice (on Linux, the udev rule) is given only where it can help: when the user
// lacks the permission.
TEST(OpenFailureMessage, NamesTheSystemsReasonAndTheAdviceOnlyForADeniedAccess) {
    // The advice follows the reason after " - ", and only when the access was denied and there is
    // advice to give. The second row shows that an empty advice leaves no dash behind.
    const struct {
        const char* name;
        fairezr::Failure<OpenFailure> failure;
        const char* advice;
        const char* line;
    } cases[] = {
        {"access denied",
         {OpenFailure::AccessDenied, "Permission denied"},
         "install the rule",
         "fairezr: cannot open the HID device /dev/hidraw3: Permission denied - install the rule"},
        {"access denied, no advice",
         {OpenFailure::AccessDenied, "Access is denied."},
         "",
         "fairezr: cannot open the HID device /dev/hidraw3: Access is denied."},
        {"busy",
         {OpenFailure::Failed, "Device or resource busy"},
         "install the rule",
         "fairezr: cannot open the HID device /dev/hidraw3: Device or resource busy"},
        {"a missing node",
         {OpenFailure::Failed, "No such file or directory"},
         "install the rule",
         "fairezr: cannot open the HID device /dev/hidraw3: No such file or directory"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(openFailureMessage("/dev/hidraw3", row.failure, row.advice), row.line) << row.name;
    }
}

// udev applied the rule, or the session got its access: the next change the watcher is woken
// for opens the device, without a re-plug, and its reports come under the same handle.
TEST_F(SystemHidAccessTest, ADeviceThatCouldNotBeOpenedIsOpenedAtTheChangeThatLetsItBe) {
    FakeHidSystem::Device locked = kSensor;
    locked.openFailure = kPermissionDenied;
    system.attach(locked);
    const std::size_t atConnect = connect(2).size();
    const DeviceHandle sensor = sensorHandle();
    EXPECT_FALSE(hid.SetReadNotify(sensor, true));

    int enumerations = system.enumerations();
    system.notifyChange(); // another change: still locked, tried again and not told again
    // Makes sure that the watcher has looked once while the device was still locked.
    ASSERT_TRUE(system.waitForEnumerations(enumerations + 1));
    system.setOpenFailure(kSensor.path, std::nullopt);
    system.notifyChange();
    // The test does not ask again: the watcher opens the device from the request it was refused
    // before. This happens on the watcher's thread, hence the wait.
    ASSERT_TRUE(system.waitForOpenDevices(1));
    system.send(kSensor.path, {0x21});
    ASSERT_TRUE(window.waitForEvent(reportReady(sensor)));
    ReportBuffer buffer = untouchedBuffer();
    ASSERT_TRUE(hid.Read(sensor, buffer));
    EXPECT_EQ(buffer, bufferHolding({0x00, 0x21}));
    // The list change comes before the first report, so the window knows that the sensor is read
    // when its reports begin.
    EXPECT_EQ(eventsAfter(atConnect, 2), (std::vector{listChanged(), reportReady(sensor)}))
        << "no re-plug; the window is told that the sensor is read now";
    EXPECT_TRUE(hid.SetReadNotify(sensor, true)) << "reading";

    enumerations = system.enumerations();
    // With the device open and read, a further change must not open it a second time.
    system.notifyChange();
    ASSERT_TRUE(system.waitForEnumerations(enumerations + 1));
    hid.Disconnect();
    // The refused attempts are not in this count, which holds only the opens that worked.
    EXPECT_EQ(system.opens(kSensor.path), 1) << "opened once it could be, and once only";
    EXPECT_EQ(diagnostics.lines().size(), 1u);
}

TEST_F(SystemHidAccessTest, ADeviceWhoseReadingWasSwitchedOffIsNotOpenedAtAChange) {
    FakeHidSystem::Device locked = kSensor;
    locked.openFailure = kPermissionDenied;
    system.attach(locked);
    connect(2);
    const DeviceHandle sensor = sensorHandle();
    EXPECT_FALSE(hid.SetReadNotify(sensor, true));
    // Takes back the refused request, which the watcher would otherwise try again at the next
    // change. It succeeds although the device was never open.
    EXPECT_TRUE(hid.SetReadNotify(sensor, false));

    // From here on an open would work, so any attempt of the watcher would show in the count at
    // the end.
    system.setOpenFailure(kSensor.path, std::nullopt);
    const int enumerations = system.enumerations();
    system.notifyChange();
    // The watcher tries the devices again after each enumeration: two make sure of one try.
    system.notifyChange();
    ASSERT_TRUE(system.waitForEnumerations(enumerations + 2));
    hid.Disconnect();
    EXPECT_EQ(system.opens(kSensor.path), 0);
}

TEST_F(SystemHidAccessTest, DisconnectEndsEveryThreadAndNothingIsPostedAfterIt) {
    system.attach(kSensor);
    system.attach(kOtherProduct);
    connect(3);
    const DeviceHandle sensor = sensorHandle();
    const DeviceHandle otherProduct = hid.GetHandle(0x04D8, 0x003F);
    ASSERT_TRUE(hid.SetReadNotify(sensor, true));
    ASSERT_TRUE(hid.SetReadNotify(otherProduct, true));
    // Sends without a pause through the whole Disconnect, so that readers are stopped in the
    // middle of their work.
    std::jthread sender([this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            system.send(kSensor.path, {0x21});
            system.send(kOtherProduct.path, {0x22});
        }
    });
    ASSERT_TRUE(window.waitForEvent(reportReady(sensor)));
    ASSERT_TRUE(window.waitForEvent(reportReady(otherProduct)));

    hid.Disconnect();
    // Counted once Disconnect has returned: any later event makes the comparison below fail.
    const std::size_t posted = window.events().size();

    EXPECT_EQ(system.openDevices(), 0) << "every reader has ended and closed its device";
    EXPECT_FALSE(system.watching());
    EXPECT_FALSE(system.started());
    // The number of devices that were open when the library was stopped; it would be -1 had it not
    // been stopped.
    EXPECT_EQ(system.openDevicesAtExit(), 0) << "the library stops after the devices are closed";
    // A new device and its wake, with no watcher left to see them.
    system.plug(kOtherVendor);
    sender.request_stop();
    // Joined before the count is compared, so that the last reports sent are covered as well.
    sender.join();
    EXPECT_EQ(window.events().size(), posted);
    EXPECT_EQ(sensorHandle(), 0u);
    // A handle from before answers with its IDs after Disconnect, though the lookup finds no
    // sensor.
    EXPECT_EQ(hid.GetVendorID(sensor), 0x04D8u);
    // A second Disconnect has nothing to end and must simply return.
    hid.Disconnect();

    // Connected again, the devices present are plugged anew, as new instances.
    hid.Connect(&window);
    // Three plugs and the list change: the third device is the one plugged in while the layer was
    // disconnected.
    const std::vector<HidEvent> events = eventsAfter(posted, 4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.back(), listChanged());
    std::set<DeviceHandle> pluggedAgain;
    for (auto event = events.begin(); event != events.end() - 1; ++event) {
        EXPECT_EQ(event->code, kDevicePlugged);
        pluggedAgain.insert(event->device);
    }
    EXPECT_EQ(pluggedAgain.size(), 3u);
    // Old handles are not given out again, so one kept from the first connection cannot reach a
    // device of the second.
    EXPECT_FALSE(pluggedAgain.contains(sensor) || pluggedAgain.contains(otherProduct));
    EXPECT_TRUE(pluggedAgain.contains(sensorHandle()));
}

TEST_F(SystemHidAccessTest, ALibraryThatCannotStartPostsNothing) {
    // Has to be set before Connect, which is when the library is started.
    system.setInitError("no HID subsystem");
    system.attach(kSensor);

    hid.Connect(&window);
    hid.Disconnect();

    EXPECT_TRUE(window.events().empty());
    EXPECT_EQ(sensorHandle(), 0u);
    // The count keeps its first value, -1, until the library is stopped; a stop without a start
    // would have replaced it.
    EXPECT_EQ(system.openDevicesAtExit(), -1) << "what did not start is not stopped";
    EXPECT_THAT(diagnostics.lines(), ElementsAre(HasSubstr("no HID subsystem")));
}

// How a report reaches the buffer: byte 0 its ID, known from the descriptor, not the length.
struct FramingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Without a value the descriptor is unknown, and the reports are treated as having no ID.
    std::optional<std::vector<std::uint8_t>> descriptor;
    // True when a read already puts a byte for the ID first, even for a device without IDs. A
    // second one must not be added then: 00 21 stays 00 21 and does not become 00 00 21.
    bool readsStartWithReportId;
    std::vector<std::uint8_t> sent;
    // The start of the buffer after the Read; the bytes behind it must still hold the filler.
    std::vector<std::uint8_t> expected;
};

// Each row gets a fixture of its own, as the descriptor and the form of the reads must be in place
// before Connect.
class SystemHidAccessReportIdTest : public SystemHidAccessTest,
                                    public ::testing::WithParamInterface<FramingCase> {};

TEST_P(SystemHidAccessReportIdTest, ByteZeroIsTheReportIdOrZero) {
    const FramingCase& row = GetParam();
    FakeHidSystem::Device sensor = kSensor;
    sensor.descriptor = row.descriptor;
    system.attach(sensor);
    system.setReadsStartWithReportId(row.readsStartWithReportId);
    connect(2);
    ASSERT_TRUE(hid.SetReadNotify(sensorHandle(), true));

    system.send(kSensor.path, row.sent);
    ASSERT_TRUE(window.waitForEvent(reportReady(sensorHandle())));
    ReportBuffer buffer = untouchedBuffer();
    ASSERT_TRUE(hid.Read(sensorHandle(), buffer));
    EXPECT_EQ(buffer, bufferHolding(row.expected));
}

// The second and third rows send the same bytes, 01 21, and differ only in the descriptor: without
// IDs the result is 00 01 21, with them it is 01 21. Code that judged by the length or the first
// byte would fail one of the two.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, SystemHidAccessReportIdTest,
    ::testing::Values(
        FramingCase{"WithoutReportId", test_support::kDescriptorWithoutReportId, false, {0x21}, {0x00, 0x21}},
        FramingCase{"WithoutReportIdTwoBytesThatLookNumbered",
                    test_support::kDescriptorWithoutReportId,
                    false,
                    {0x01, 0x21},
                    {0x00, 0x01, 0x21}},
        FramingCase{
            "WithReportId1", test_support::kDescriptorWithReportId1, false, {0x01, 0x21}, {0x01, 0x21}},
        FramingCase{"WithReportIdsAnotherId",
                    test_support::kDescriptorWithReportId1,
                    false,
                    {0x02, 0x33, 0x44},
                    {0x02, 0x33, 0x44}},
        FramingCase{"DescriptorUnknownTakenAsWithout", std::nullopt, false, {0x21}, {0x00, 0x21}},
        FramingCase{"PlatformPutsTheIdFirst",
                    test_support::kDescriptorWithoutReportId,
                    true,
                    {0x00, 0x21},
                    {0x00, 0x21}}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace sensor::testing
