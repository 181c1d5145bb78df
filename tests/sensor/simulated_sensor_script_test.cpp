/*
 * Checks the parser that turns script text into a list of steps for the simulated sensor. Single
 * good lines are compared with the steps they give, malformed lines with the error and its line
 * number, and one longer script with its steps in order. The parser stops at the first malformed
 * line but keeps the steps before it, so a result can hold both steps and an error. The tests
 * parse from text in memory and play nothing.
 */
#include "sensor/simulated/sensor_script.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace sensor {
namespace {

using namespace std::chrono_literals;
using Steps = std::vector<ScriptStep>;

SensorScript parse(const std::string& text) {
    std::istringstream input(text);
    return parseSensorScript(input);
}

// The IDs that "plug" and "unplug" stand for when they have no argument.
constexpr UsbIds kSensor{0x04D8, 0x0000};

// Each line is parsed as a script of its own, without a line end. Blanks, a carriage return and
// whatever follows a # leave no step, and # needs no blank before it: "bytes 0x10#0x20" is the
// single byte 0x10.
TEST(SensorScript, GoodLines) {
    struct Case {
        const char* line;
        Steps steps;
    };
    // A frame carries its count as five digits, one to a byte. 412 becomes 0 0 4 1 2; the first
    // four have 1 to 4 in their upper half and the last has 0 there, which gives 0x10 0x20 0x34
    // 0x41 0x02, and 0xF0 ends the frame. Device IDs are hexadecimal without a prefix, so 4d8:3f
    // is 04D8:003F, while bytes are decimal unless they start with 0x or 0X.
    const std::vector<Case> cases = {
        {"plug", {script::Plug{kSensor}}},
        {"plug 04D8:003F", {script::Plug{{0x04D8, 0x003F}}}},
        {"plug 4d8:3f", {script::Plug{{0x04D8, 0x003F}}}},
        {"unplug", {script::Unplug{kSensor}}},
        {"unplug FFFF:0", {script::Unplug{{0xFFFF, 0x0000}}}},
        {"list-changed", {script::ListChanged{}}},
        {"wait-read", {script::WaitRead{}}},
        {"bytes 0x10 0x21 4 255 0XfF 0x0", {script::SendBytes{{0x10, 0x21, 0x04, 0xFF, 0xFF, 0x00}}}},
        {"frame 412", {script::SendBytes{{0x10, 0x20, 0x34, 0x41, 0x02, 0xF0}}}},
        {"frame 0", {script::SendBytes{{0x10, 0x20, 0x30, 0x40, 0x00, 0xF0}}}},
        {"frame 99999", {script::SendBytes{{0x19, 0x29, 0x39, 0x49, 0x09, 0xF0}}}},
        {"frame 00007", {script::SendBytes{{0x10, 0x20, 0x30, 0x40, 0x07, 0xF0}}}},
        {"pause 250", {script::Pause{250ms}}},
        {"pause 0", {script::Pause{0ms}}},
        {"pause 3600000", {script::Pause{3600000ms}}},
        {" \tframe \t 12   # spaces, tabs, a comment and a CR\r",
         {script::SendBytes{{0x10, 0x20, 0x30, 0x41, 0x02, 0xF0}}}},
        {"bytes 0x10#0x20", {script::SendBytes{{0x10}}}},
        {"# only a comment", {}},
        {"", {}},
        {" \t \r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const SensorScript script = parse(c.line);
        EXPECT_EQ(script.error, std::nullopt);
        EXPECT_EQ(script.steps, c.steps);
    }
}

// Each malformed line comes third, after a step and a comment, and before a good line that
// must not be played.
TEST(SensorScript, MalformedLinesStopTheScriptWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Many rows sit just past a limit: 256 for a byte, 100000 for a frame, 3600001 for a pause.
    // 4294967296 is 2 to the power of 32, which cut to 32 bits would pass for a valid 0, and 104D8
    // cut to 16 bits would pass for 04D8. Signs and fractions are refused too.
    const std::vector<Case> cases = {
        {"plgu", "unknown command \"plgu\""},
        {"Plug", "unknown command \"Plug\""},
        {"plug-other", "unknown command \"plug-other\""},
        {"plug 04D8", "bad device IDs \"04D8\""},
        {"plug 04D8:", "bad device IDs \"04D8:\""},
        {"plug :0000", "bad device IDs \":0000\""},
        {"plug 104D8:0000", "bad device IDs \"104D8:0000\""},
        {"plug 0x04D8:0000", "bad device IDs \"0x04D8:0000\""},
        {"unplug 04D8:-1", "bad device IDs \"04D8:-1\""},
        {"plug 04D8:0000 04D8:003F", "\"plug\" takes at most one argument"},
        {"list-changed now", "\"list-changed\" takes no argument"},
        {"wait-read 5", "\"wait-read\" takes no argument"},
        {"bytes", "\"bytes\" needs at least one byte"},
        {"bytes # none", "\"bytes\" needs at least one byte"},
        {"bytes 0x10 0x100", "bad byte \"0x100\""},
        {"bytes 256", "bad byte \"256\""},
        {"bytes -1", "bad byte \"-1\""},
        {"bytes +1", "bad byte \"+1\""},
        {"bytes 0x", "bad byte \"0x\""},
        {"bytes 0x1g", "bad byte \"0x1g\""},
        {"bytes 1x", "bad byte \"1x\""},
        {"frame", "\"frame\" takes one count, 0 to 99999"},
        {"frame 100000", "\"frame\" takes one count, 0 to 99999"},
        {"frame 4294967296", "\"frame\" takes one count, 0 to 99999"},
        {"frame -1", "\"frame\" takes one count, 0 to 99999"},
        {"frame 0x10", "\"frame\" takes one count, 0 to 99999"},
        {"frame 1 2", "\"frame\" takes one count, 0 to 99999"},
        {"pause", "\"pause\" takes one duration, 0 to 3600000 milliseconds"},
        {"pause 3600001", "\"pause\" takes one duration, 0 to 3600000 milliseconds"},
        {"pause 1.5", "\"pause\" takes one duration, 0 to 3600000 milliseconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const SensorScript script = parse(std::string("plug\n# comment\n") + c.line + "\nunplug\n");
        // The lines below read through the optional, so the test has to stop here when there is no
        // error.
        ASSERT_TRUE(script.error.has_value());
        EXPECT_EQ(script.error->line, 3);
        // Only the beginning is compared, so a message may go on after the expected text. One that
        // is shorter fails.
        EXPECT_EQ(script.error->message.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(script.steps, (Steps{script::Plug{kSensor}}));
    }
}

// Eleven lines give nine steps, since the comment and the empty line give none. One line ends with
// a carriage return and a line feed, which must not become part of the word "plug".
TEST(SensorScript, AWholeScriptInOrder) {
    const SensorScript script = parse("# a car that stops after 2 m\n"
                                      "plug\r\n"
                                      "list-changed\n"
                                      "\n"
                                      "wait-read\n"
                                      "frame 1\n"
                                      "pause 72\n"
                                      "frame 2\n"
                                      "plug 04D8:003F\n"
                                      "unplug 04D8:003F\n"
                                      "unplug"); // the last line needs no end of line
    EXPECT_EQ(script.error, std::nullopt);
    // "plug" and "unplug" appear with and without IDs, so a default that leaked from one line into
    // the next would show here.
    EXPECT_EQ(script.steps, (Steps{
                                script::Plug{kSensor},
                                script::ListChanged{},
                                script::WaitRead{},
                                script::SendBytes{{0x10, 0x20, 0x30, 0x40, 0x01, 0xF0}},
                                script::Pause{72ms},
                                script::SendBytes{{0x10, 0x20, 0x30, 0x40, 0x02, 0xF0}},
                                script::Plug{{0x04D8, 0x003F}},
                                script::Unplug{{0x04D8, 0x003F}},
                                script::Unplug{kSensor},
                            }));
}

} // namespace
} // namespace sensor
