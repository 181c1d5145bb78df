/*
 * Checks how command line arguments become a simulated sensor: none give the driving sensor,
 * --script with a file or "-" gives one that plays a script, and anything else gives a null
 * pointer and a message. The messages go to a stream that the tests pass in and compare. Where a
 * sensor comes back, eventsPlayed connects it to a window, takes the expected events and
 * disconnects it, so what the script says is checked by what is posted.
 */
#include "sensor/simulated/simulated_sensor.h"
#include "sensor/simulated/simulated_sensor_arguments.h"
#include "tests/support/recording_target.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sensor {
namespace {

using test_support::HidEvent;
using test_support::RecordingTarget;

using Arguments = std::vector<std::string>;

// A script file of its own for each test, removed afterwards.
class ScriptFile {
public:
    // The process id and the name of the running test make up the file name. It must therefore be
    // made inside a test, since there is no current test info outside one, and a second one in the
    // same test would write over the first.
    explicit ScriptFile(const std::string& text)
        : path_(std::filesystem::temp_directory_path() /
                ("fairezr-sim-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".script")) {
        // The unnamed stream is closed at the end of this statement, so the whole text can be read
        // as soon as the constructor returns.
        std::ofstream(path_) << text;
    }
    ~ScriptFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Plays the sensor until `count` events have come, then stops it and checks that it posted
// no more than these.
std::vector<HidEvent> eventsPlayed(HidAccess& sensor, std::size_t count) {
    RecordingTarget window;
    sensor.Connect(&window);
    const std::vector<HidEvent> events = window.takeEvents(count);
    // The sensor belongs to the caller and outlives the window, so it has to stop posting before
    // this function returns. The count below is also final only after this.
    sensor.Disconnect();
    window.close();
    EXPECT_EQ(window.postedCount(), count);
    return events;
}

TEST(SimulatedSensorArguments, WithoutArgumentsTheSensorDrives) {
    std::ostringstream errors;
    const auto sensor = simulatedSensorFromArguments({}, errors);
    // The cast gives null for a missing sensor as well as for one of another type, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<SimulatedSensor*>(sensor.get()), nullptr);
    EXPECT_EQ(errors.str(), "");
}

TEST(SimulatedSensorArguments, OtherArgumentsGetTheUsage) {
    // In turn: no value, one value too many, a misspelt option, the value joined with "=", a bare
    // name, and the right words in the wrong order.
    const std::vector<Arguments> cases = {
        {"--script"}, {"--script", "a", "b"}, {"--scripts", "a"}, {"--script=a"}, {"a"}, {"-", "--script"},
    };
    for (const Arguments& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        std::ostringstream errors;
        EXPECT_EQ(simulatedSensorFromArguments(arguments, errors), nullptr);
        EXPECT_EQ(errors.str(), "usage: fairezr-sim [--script FILE | --script -]\n");
    }
}

// The product 003F differs from the 0000 that a plain "plug" stands for, so the last check shows
// that the IDs came from the file. They are asked for after the unplug and the Disconnect, and
// must still be known.
TEST(SimulatedSensorArguments, PlaysTheScriptFile) {
    const ScriptFile file("plug 04D8:003F\nunplug 04D8:003F\n");
    std::ostringstream errors;
    const auto sensor = simulatedSensorFromArguments(Arguments{"--script", file.path()}, errors);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(errors.str(), "");
    const std::vector<HidEvent> events = eventsPlayed(*sensor, 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, kDevicePlugged);
    EXPECT_EQ(events[1].code, kDeviceUnplugged);
    EXPECT_EQ(sensor->GetProductID(events[0].device), 0x003Fu);
}

TEST(SimulatedSensorArguments, AMalformedLineIsToldAndTheLinesBeforeItArePlayed) {
    const ScriptFile file("plug\n\nfram 12\nunplug\n");
    std::ostringstream errors;
    const auto sensor = simulatedSensorFromArguments(Arguments{"--script", file.path()}, errors);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(errors.str(),
              file.path() + ":3: unknown command \"fram\"; this line and those after it are not played\n");
    const std::vector<HidEvent> events = eventsPlayed(*sensor, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, kDevicePlugged);
}

TEST(SimulatedSensorArguments, PlaysTheScriptOnStandardInput) {
    std::istringstream input("plug\nbogus\n");
    // Standard input is replaced for the whole process, so the old buffer is kept to be put back.
    std::streambuf* const standardInput = std::cin.rdbuf(input.rdbuf());
    std::ostringstream errors;
    const auto sensor = simulatedSensorFromArguments(Arguments{"--script", "-"}, errors);
    // Put back before the first ASSERT, which may leave the test while std::cin still points into
    // the local `input`. The play below runs after this, so the script has to be read while the
    // sensor is made.
    std::cin.rdbuf(standardInput);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(errors.str(),
              "standard input:2: unknown command \"bogus\"; this line and those after it are not played\n");
    EXPECT_EQ(eventsPlayed(*sensor, 1).at(0).code, kDevicePlugged);
}

TEST(SimulatedSensorArguments, AMissingScriptGivesNoSensorAndSaysWhy) {
    // The folder is missing too, so the open fails whatever else lies in the temporary folder.
    const std::string missing =
        (std::filesystem::temp_directory_path() / "fairezr-sim-no-such-dir" / "x").string();
    std::ostringstream errors;
    EXPECT_EQ(simulatedSensorFromArguments(Arguments{"--script", missing}, errors), nullptr);
    EXPECT_EQ(errors.str(), "cannot open the script " + missing + ": No such file or directory\n");
}

TEST(SimulatedSensorArguments, AFolderForAScriptGivesNoSensorAndOneLineWithTheSystemsReason) {
    // Linux opens a folder and fails to read it ("Is a directory"); Windows refuses to open it
    // ("Permission denied"). Either way one line names the folder and the system's reason.
    const std::string directory = std::filesystem::temp_directory_path().string();
    std::ostringstream errors;
    EXPECT_EQ(simulatedSensorFromArguments(Arguments{"--script", directory}, errors), nullptr);
    const std::string line = errors.str();
    const std::string named = " the script " + directory + ": ";
    // Searching backwards from position 0 can match only at the start. The verb after "cannot" is
    // left open, as it depends on the system.
    EXPECT_EQ(line.rfind("cannot ", 0), 0u) << line;
    const std::size_t reason = line.find(named);
    ASSERT_NE(reason, std::string::npos) << line;
    // The 1 is for the line end: with an empty reason the line would be exactly this long, and the
    // check would fail.
    EXPECT_GT(line.size(), reason + named.size() + 1) << "no reason: " << line;
    // The first line end is also the last character, so there is just one line and it is finished.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

} // namespace
} // namespace sensor
