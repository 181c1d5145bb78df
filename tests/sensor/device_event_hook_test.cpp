/*
 * Sends window messages to the hook and checks three things: the calls it makes on the HID layer,
 * the outcome it returns and what reaches the decoder. A recording fake stands in for the layer
 * and is shared by reference with the hook, as is the decoder, so a test can change the fake's
 * answers between events. Plug and unplug events are judged by vendor and product ID, a list
 * change looks the sensor up and asks for its reports, and a report event reads one report and
 * decodes its byte 1. Later tests run sequences of events, because the hook remembers which sensor
 * is being read and what it shows depends on that.
 */
#include "sensor/device_event_hook.h"

#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sensor {
namespace {

using Calls = std::vector<std::string>;

// Records every call, in order, as "Name arguments" (handles and IDs in hex); answers from
// what the test set up.
class RecordingHidAccess : public HidAccess {
public:
    struct Ids {
        std::uint32_t vendor;
        std::uint32_t product;
    };

    // The devices the fake knows. A handle missing here gets 0 for both IDs and NoDevice from
    // SetReadNotify.
    std::map<DeviceHandle, Ids> devices;
    // What GetHandle returns whatever IDs it is asked for; 0 stands for no sensor attached.
    DeviceHandle handleAnswer = 0;
    // Why SetReadNotify of a device that is there cannot read it, or nothing when it can.
    std::optional<NotRead> notReadAnswer;
    // Each Read moves the front report into the buffer; with none left it fails.
    std::deque<std::vector<std::uint8_t>> reports;
    // Compared whole with the expected list, so an extra, missing or reordered call fails the
    // test.
    Calls calls;

    // Recorded although no expected list contains them: a hook that connected or disconnected the
    // layer while handling an event would fail the comparison.
    void Connect(MessageTarget*) override { record("Connect"); }
    void Disconnect() override { record("Disconnect"); }

    DeviceHandle GetHandle(std::uint32_t vendorId, std::uint32_t productId) override {
        record("GetHandle", vendorId, productId);
        return handleAnswer;
    }
    std::uint32_t GetVendorID(DeviceHandle device) override {
        record("GetVendorID", device);
        const auto found = devices.find(device);
        return found == devices.end() ? 0 : found->second.vendor;
    }
    std::uint32_t GetProductID(DeviceHandle device) override {
        record("GetProductID", device);
        const auto found = devices.find(device);
        return found == devices.end() ? 0 : found->second.product;
    }
    bool Read(DeviceHandle device, std::span<std::uint8_t> buffer) override {
        record("Read", device);
        // A failed read leaves the buffer untouched, which the test of failed reads depends on.
        if (reports.empty()) {
            return false;
        }
        const std::vector<std::uint8_t> report = reports.front();
        reports.pop_front();
        // EXPECT_LE lets the test go on after a failure, so the loop below checks the buffer's
        // size as well and cannot write past its end.
        EXPECT_LE(report.size(), buffer.size()) << "the hook's buffer is shorter than a report";
        for (std::size_t i = 0; i < report.size() && i < buffer.size(); ++i) {
            buffer[i] = report[i];
        }
        return true;
    }
    ReadNotifyResult SetReadNotify(DeviceHandle device, bool notify) override {
        record("SetReadNotify", device, notify ? 1 : 0);
        // Checked before the prepared answer, so handle 0 gives NoDevice even when a test has set
        // no reason. The call is recorded first, so a refused one still appears in the list.
        if (!devices.contains(device)) {
            return fairezr::Failure<NotRead>{NotRead::NoDevice, "no such device"};
        }
        if (notReadAnswer) {
            return fairezr::Failure<NotRead>{*notReadAnswer, "as the test says"};
        }
        // An empty result means success: the device is there and its reports will be announced.
        return {};
    }

private:
    template <typename... Arguments> void record(const char* name, Arguments... arguments) {
        std::ostringstream call;
        // std::hex adds neither a prefix nor leading zeros, so vendor 0x04D8 is recorded as
        // "0x4d8" and the expected strings must be written that way.
        call << name << std::hex;
        ((call << " 0x" << arguments), ...);
        calls.push_back(call.str());
    }
};

// The handles differ in value even where the IDs are equal, so a test can tell which of two
// identical sensors the hook acted on.
constexpr DeviceHandle kSensor = 0x11;
constexpr DeviceHandle kOtherProduct = 0x22; // 04D8:0001
constexpr DeviceHandle kOtherVendor = 0x33;  // 04D9:0000
constexpr DeviceHandle kSecondSensor = 0x44; // 04D8:0000 too

// Builds the layer's message: the event code travels in wParam and the device handle in the field
// after it.
WindowMessage hidEvent(std::uint32_t code, DeviceHandle device) {
    return {kHidEventMessage, code, device, 0};
}

class DeviceEventHookTest : public testing::Test {
protected:
    DeviceEventHookTest() {
        // Filled after the hook has been built, since members are initialised before the
        // constructor's body runs. The hook sees the devices all the same, because it works on
        // this very object.
        hid.devices = {
            {kSensor, {0x04D8, 0x0000}},
            {kOtherProduct, {0x04D8, 0x0001}},
            {kOtherVendor, {0x04D9, 0x0000}},
            {kSecondSensor, {0x04D8, 0x0000}},
        };
    }

    // Declared before the hook, which is given references to both: members are built in this order
    // and destroyed in reverse, so the fake and the decoder outlive it.
    RecordingHidAccess hid;
    CounterDecoder decoder;
    DeviceEventHook hook{hid, decoder};
};

struct EventCase {
    const char* name;
    WindowMessage message;
    // Matters to list changes alone, as no other event calls GetHandle; the other rows leave it at
    // 0.
    DeviceHandle getHandleAnswer;
    Calls calls;
    bool consumed;
    std::optional<LinkStatus> linkStatus;
    // The handle the hook holds afterwards. A plug, unplug or report stores the message's handle
    // even for a foreign device, and a list change stores GetHandle's answer, 0 included.
    DeviceHandle currentDeviceAfter;
};

class DeviceEventHookEvents : public DeviceEventHookTest, public testing::WithParamInterface<EventCase> {};

TEST_P(DeviceEventHookEvents, CallsTheLayerAndAnswersAsTheEventRequires) {
    const EventCase& c = GetParam();
    hid.handleAnswer = c.getHandleAnswer;
    const DeviceEventHook::Outcome outcome = hook.handle(c.message);
    EXPECT_EQ(hid.calls, c.calls);
    EXPECT_EQ(outcome.consumed, c.consumed);
    EXPECT_EQ(outcome.linkStatus, c.linkStatus);
    // Holds for the sensor's own report too: no report is queued, so the read fails and the zeroed
    // buffer decodes as a units digit of 0, which ends no frame.
    EXPECT_EQ(outcome.liveDistance, std::nullopt);
    EXPECT_EQ(hook.currentDeviceHandle(), c.currentDeviceAfter);
}

// A vendor mismatch settles the matter, so those rows expect no GetProductID call. A foreign plug
// is left unconsumed, while a foreign unplug or report is consumed. The list change rows carry a
// handle that differs from GetHandle's answer, which shows that the message's handle is ignored
// there. Codes and message numbers are compared in full: 0x101 has a low byte of 1 but causes no
// call and leaves the current handle at 0.
const EventCase kEventCases[] = {
    {"PlugOfTheSensor",
     hidEvent(kDevicePlugged, kSensor),
     0,
     {"GetVendorID 0x11", "GetProductID 0x11"},
     true,
     LinkStatus::Connected,
     kSensor},
    {"PlugOfAnotherProduct",
     hidEvent(kDevicePlugged, kOtherProduct),
     0,
     {"GetVendorID 0x22", "GetProductID 0x22"},
     false,
     std::nullopt,
     kOtherProduct},
    {"PlugOfAnotherVendorAsksNoProductId",
     hidEvent(kDevicePlugged, kOtherVendor),
     0,
     {"GetVendorID 0x33"},
     false,
     std::nullopt,
     kOtherVendor},
    {"UnplugOfTheSensor",
     hidEvent(kDeviceUnplugged, kSensor),
     0,
     {"GetVendorID 0x11", "GetProductID 0x11"},
     true,
     LinkStatus::Disconnected,
     kSensor},
    {"UnplugOfAnotherProduct",
     hidEvent(kDeviceUnplugged, kOtherProduct),
     0,
     {"GetVendorID 0x22", "GetProductID 0x22"},
     true,
     std::nullopt,
     kOtherProduct},
    {"UnplugOfAnotherVendor",
     hidEvent(kDeviceUnplugged, kOtherVendor),
     0,
     {"GetVendorID 0x33"},
     true,
     std::nullopt,
     kOtherVendor},
    {"ListChangeWithTheSensorAttached",
     hidEvent(kDeviceListChanged, 0x99),
     kSensor,
     {"GetHandle 0x4d8 0x0", "SetReadNotify 0x11 0x1"},
     true,
     LinkStatus::Connected,
     kSensor},
    {"ListChangeWithoutTheSensor",
     hidEvent(kDeviceListChanged, kSensor),
     0,
     {"GetHandle 0x4d8 0x0", "SetReadNotify 0x0 0x1"},
     true,
     std::nullopt,
     0},
    {"InputReportOfAnotherProductReadsNothing",
     hidEvent(kInputReportReady, kOtherProduct),
     0,
     {"GetVendorID 0x22", "GetProductID 0x22"},
     true,
     std::nullopt,
     kOtherProduct},
    {"InputReportOfAnotherVendorReadsNothing",
     hidEvent(kInputReportReady, kOtherVendor),
     0,
     {"GetVendorID 0x33"},
     true,
     std::nullopt,
     kOtherVendor},
    {"InputReportOfTheSensorIsRead",
     hidEvent(kInputReportReady, kSensor),
     0,
     {"GetVendorID 0x11", "GetProductID 0x11", "Read 0x11"},
     true,
     std::nullopt,
     kSensor},
    {"CodeZero", hidEvent(0, kSensor), 0, {}, false, std::nullopt, 0},
    {"CodeFive", hidEvent(5, kSensor), 0, {}, false, std::nullopt, 0},
    {"CodeWhoseLowByteIsPlug", hidEvent(0x101, kSensor), 0, {}, false, std::nullopt, 0},
    {"CodeWhoseLowByteIsListChange", hidEvent(0x80000003, kSensor), 0, {}, false, std::nullopt, 0},
    {"AnotherMessageNumber",
     {kHidEventMessage + 1, kDevicePlugged, kSensor, 0},
     0,
     {},
     false,
     std::nullopt,
     0},
    {"MessageNumberWithTheSameLowBits", {0x180C8, kDeviceListChanged, 0, 0}, 0, {}, false, std::nullopt, 0},
};

INSTANTIATE_TEST_SUITE_P(EdgeCases, DeviceEventHookEvents, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// No list change comes in between, so no sensor is being read yet and the second plug is reported
// like the first instead of being dropped as a repeat.
TEST_F(DeviceEventHookTest, PlugOfTheSensorTwiceShowsConnectedTwice) {
    EXPECT_EQ(hook.handle(hidEvent(kDevicePlugged, kSensor)).linkStatus, LinkStatus::Connected);
    EXPECT_EQ(hook.handle(hidEvent(kDevicePlugged, kSensor)).linkStatus, LinkStatus::Connected);
}

TEST_F(DeviceEventHookTest, PlugAndUnplugNeitherOpenNorReadTheSensor) {
    hook.handle(hidEvent(kDevicePlugged, kSensor));
    hook.handle(hidEvent(kDeviceUnplugged, kSensor));
    // Each event asks for the two IDs again, as nothing is remembered from the plug. SetReadNotify
    // and Read are absent: asking for reports is left to the list change.
    EXPECT_EQ(hid.calls,
              (Calls{"GetVendorID 0x11", "GetProductID 0x11", "GetVendorID 0x11", "GetProductID 0x11"}));
}

TEST_F(DeviceEventHookTest, ReportsOfTheSensorAreDecodedFromByteOne) {
    // Byte 0, the report ID, is never decoded; a longer report's later bytes neither.
    hid.reports = {{0xF0, 0x21}, {0x00, 0x32, 0xF0}, {0x00, 0x04}, {0x7F, 0xF0}};
    // The decoded bytes are 0x21, 0x32, 0x04 and 0xF0, giving 1000 + 200 + 4 = 1204 at the fourth
    // event. Decoding byte 0 of the first report would show 0 at once, and decoding byte 2 of the
    // second would show 1200 too early.
    std::vector<std::optional<std::int32_t>> shown;
    for (std::size_t i = 0; i < 4; ++i) {
        const DeviceEventHook::Outcome outcome = hook.handle(hidEvent(kInputReportReady, kSensor));
        EXPECT_TRUE(outcome.consumed);
        EXPECT_EQ(outcome.linkStatus, std::nullopt);
        shown.push_back(outcome.liveDistance);
    }
    EXPECT_EQ(shown,
              (std::vector<std::optional<std::int32_t>>{std::nullopt, std::nullopt, std::nullopt, 1204}));
    EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 1, 2, 0, 4}));
}

TEST_F(DeviceEventHookTest, AFailedReadDecodesWhatTheBufferStillHolds) {
    // Before any report the buffer is zero: decoding it sets the units register to 0.
    decoder.decode(0x07);
    // No report is queued, so the read fails and byte 1 of the buffer is still 0x00, which
    // replaces the 7 in the units register.
    hook.handle(hidEvent(kInputReportReady, kSensor));
    EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 0, 0, 0, 0}));

    // After one, the same data byte again: a digit keeps its value, an end of frame shows it again.
    hid.reports = {{0x00, 0x43}};
    hook.handle(hidEvent(kInputReportReady, kSensor));
    // The queue is empty again, so this event decodes the 0x43 left from the one before and the
    // tens register stays at 3.
    hook.handle(hidEvent(kInputReportReady, kSensor));
    EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 0, 0, 3, 0}));
    hid.reports = {{0x00, 0xF0}};
    EXPECT_EQ(hook.handle(hidEvent(kInputReportReady, kSensor)).liveDistance, 30);
    // This read fails as well; the 0xF0 still in the buffer ends the frame once more and returns
    // 30 a second time.
    EXPECT_EQ(hook.handle(hidEvent(kInputReportReady, kSensor)).liveDistance, 30);
}

TEST_F(DeviceEventHookTest, ReportsOfAnotherDeviceLeaveTheRegisters) {
    decoder.decode(0x25);
    hid.reports = {{0x00, 0x29}};
    hook.handle(hidEvent(kInputReportReady, kOtherProduct));
    EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 5, 0, 0, 0}));
    // The report is still queued, which proves that Read was not called, not merely that its data
    // was dropped.
    EXPECT_EQ(hid.reports.size(), 1u);
}

// The layer's answer at a device list change is what the link status shows: a sensor that is
// plugged in but cannot be read never shows as working.
TEST_F(DeviceEventHookTest, AListChangeShowsWhetherTheSensorIsRead) {
    struct Case {
        const char* name;
        std::optional<NotRead> notRead;
        std::optional<LinkStatus> shown;
    };
    // A missing device gives no status of its own, since the unplug event that follows will show
    // the link as disconnected.
    const Case cases[] = {
        {"read", std::nullopt, LinkStatus::Connected},
        {"the user may not open it", NotRead::AccessDenied, LinkStatus::NoAccess},
        {"it cannot be opened or read", NotRead::Failing, LinkStatus::Unreadable},
        {"gone before it could be opened: its unplug follows", NotRead::NoDevice, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hook for each case, so that the sensor remembered from one case cannot change what
        // the next one shows.
        DeviceEventHook fresh(hid, decoder);
        hid.handleAnswer = kSensor;
        // The sensor's handle is in the device table, so even NoDevice comes from this answer and
        // not from a failed lookup.
        hid.notReadAnswer = c.notRead;
        EXPECT_EQ(fresh.handle(hidEvent(kDevicePlugged, kSensor)).linkStatus, LinkStatus::Connected);
        const DeviceEventHook::Outcome outcome = fresh.handle(hidEvent(kDeviceListChanged, 0));
        EXPECT_TRUE(outcome.consumed);
        EXPECT_EQ(outcome.linkStatus, c.shown);
    }
}

// Steps of a run with two sensors: the event, GetHandle's answer at a list change, and what the
// hook shows: the link status, and whether a report's frame (0x05, 0xF0 after 0x21) reaches DIST.
struct SensorStep {
    WindowMessage event;
    // Used at list changes; report, plug and unplug steps put 0 here because they do not ask for
    // the handle.
    DeviceHandle getHandleAnswer;
    std::optional<LinkStatus> shown;
    // Read at report steps alone: true when the report comes from the sensor being read.
    bool decoded = false;
};

struct TwoSensorCase {
    const char* name;
    std::vector<SensorStep> steps;
};

class DeviceEventHookTwoSensors : public DeviceEventHookTest,
                                  public testing::WithParamInterface<TwoSensorCase> {};

TEST_P(DeviceEventHookTwoSensors, TheLinkStatusAndDistFollowTheSensorRead) {
    const std::vector<SensorStep>& steps = GetParam().steps;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const SensorStep& step = steps[index];
        SCOPED_TRACE(testing::Message() << "step " << index);
        hid.handleAnswer = step.getHandleAnswer;
        // A report step sends its event twice, once for the units digit and once, below, for the
        // end of frame. The decoder is reset and given 0x21 first, so each such step stands alone:
        // 1000 + 5 = 1005 if the hook decodes both reports, nothing if it ignores them.
        if (step.event.wParam == kInputReportReady) {
            decoder.reset();
            decoder.decode(0x21);
            hid.reports = {{0x00, 0x05}};
            hook.handle(step.event);
            // Replaces the queue, so the check at the end of the step speaks of this second
            // report.
            hid.reports = {{0x00, 0xF0}};
        }
        const DeviceEventHook::Outcome outcome = hook.handle(step.event);
        EXPECT_EQ(outcome.linkStatus, step.shown);
        if (step.event.wParam == kInputReportReady) {
            EXPECT_EQ(outcome.liveDistance, step.decoded ? std::optional(1005) : std::nullopt);
            // Holds for the other sensor's reports too: the hook takes them from the layer and
            // discards them without decoding.
            EXPECT_TRUE(hid.reports.empty()) << "the report was left in the layer";
        }
    }
}

// Before a list change has picked a sensor, the plug of either one shows Connected. Once one is
// picked, plugs, unplugs and reports of the other show nothing. Unplugging the picked sensor shows
// Disconnected, and the next list change can pick the other, after which the first one is the
// silent one when it returns. In the last run GetHandle answers 0, so no sensor is picked and the
// second one's unplug and plug show again.
const TwoSensorCase kTwoSensorCases[] = {
    {"TheSensorNotReadComesAndGoesUnseen",
     {{hidEvent(kDevicePlugged, kSensor), 0, LinkStatus::Connected},
      {hidEvent(kDeviceListChanged, 0), kSensor, LinkStatus::Connected},
      {hidEvent(kDevicePlugged, kSecondSensor), 0, std::nullopt},
      {hidEvent(kDeviceListChanged, 0), kSensor, LinkStatus::Connected},
      {hidEvent(kInputReportReady, kSecondSensor), 0, std::nullopt, false},
      {hidEvent(kInputReportReady, kSensor), 0, std::nullopt, true},
      {hidEvent(kDeviceUnplugged, kSecondSensor), 0, std::nullopt},
      {hidEvent(kDeviceListChanged, 0), kSensor, LinkStatus::Connected},
      {hidEvent(kInputReportReady, kSensor), 0, std::nullopt, true}}},
    {"TheSensorReadPulledOutIsAnUnplugThenTheOthersPlug",
     {{hidEvent(kDevicePlugged, kSensor), 0, LinkStatus::Connected},
      {hidEvent(kDevicePlugged, kSecondSensor), 0, LinkStatus::Connected},
      {hidEvent(kDeviceListChanged, 0), kSensor, LinkStatus::Connected},
      {hidEvent(kDeviceUnplugged, kSensor), 0, LinkStatus::Disconnected},
      {hidEvent(kDeviceListChanged, 0), kSecondSensor, LinkStatus::Connected},
      {hidEvent(kInputReportReady, kSecondSensor), 0, std::nullopt, true},
      {hidEvent(kDevicePlugged, kSensor), 0, std::nullopt},
      {hidEvent(kDeviceListChanged, 0), kSecondSensor, LinkStatus::Connected},
      {hidEvent(kInputReportReady, kSensor), 0, std::nullopt, false}}},
    {"TheLastSensorPulledOutLeavesTheLinkDisconnected",
     {{hidEvent(kDevicePlugged, kSensor), 0, LinkStatus::Connected},
      {hidEvent(kDeviceListChanged, 0), kSensor, LinkStatus::Connected},
      {hidEvent(kDeviceUnplugged, kSensor), 0, LinkStatus::Disconnected},
      {hidEvent(kDeviceListChanged, 0), 0, std::nullopt},
      {hidEvent(kDeviceUnplugged, kSecondSensor), 0, LinkStatus::Disconnected},
      {hidEvent(kDevicePlugged, kSecondSensor), 0, LinkStatus::Connected}}},
};

INSTANTIATE_TEST_SUITE_P(Runs, DeviceEventHookTwoSensors, testing::ValuesIn(kTwoSensorCases),
                         [](const testing::TestParamInfo<TwoSensorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DeviceEventHookTest, ASensorThatCannotBeReadShowsSoUntilItIsReadOrPulledOut) {
    hid.handleAnswer = kSensor;
    hook.handle(hidEvent(kDevicePlugged, kSensor));
    hid.notReadAnswer = NotRead::AccessDenied;
    // A refused sensor is still the one the link speaks of, which is why the second sensor's plug
    // below shows nothing.
    EXPECT_EQ(hook.handle(hidEvent(kDeviceListChanged, 0)).linkStatus, LinkStatus::NoAccess);
    EXPECT_EQ(hook.handle(hidEvent(kDevicePlugged, kSecondSensor)).linkStatus, std::nullopt)
        << "the link speaks of the sensor that cannot be read";
    // Each list change asks the layer again, so access gained later turns the link to Connected
    // without a new plug.
    hid.notReadAnswer.reset();
    EXPECT_EQ(hook.handle(hidEvent(kDeviceListChanged, 0)).linkStatus, LinkStatus::Connected);
    hid.notReadAnswer = NotRead::Failing;
    EXPECT_EQ(hook.handle(hidEvent(kDeviceListChanged, 0)).linkStatus, LinkStatus::Unreadable);
    // The unplug of a sensor that could not be read is shown as well, so the error status does not
    // outlast the device.
    EXPECT_EQ(hook.handle(hidEvent(kDeviceUnplugged, kSensor)).linkStatus, LinkStatus::Disconnected);
}

TEST_F(DeviceEventHookTest, EventsWithoutAHandleKeepTheCurrentOne) {
    hook.handle(hidEvent(kDevicePlugged, kOtherProduct));
    hook.handle(hidEvent(5, kSensor));
    // The code and handle are those of a valid plug; the message number alone makes the hook
    // ignore it.
    hook.handle({0x0400, kDevicePlugged, kSensor, 0});
    EXPECT_EQ(hook.currentDeviceHandle(), kOtherProduct);
}

} // namespace
} // namespace sensor
