/*
 * Turns command line arguments into a HID access layer. Without arguments the sensor runs on its
 * own; with a script, the whole input is parsed first and the resulting steps are moved into the
 * sensor. A file and standard input go through the same helper, so both report read errors and
 * malformed lines alike.
 */
#include "sensor/simulated/simulated_sensor_arguments.h"

#include "sensor/simulated/sensor_script.h"
#include "sensor/simulated/simulated_sensor.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace sensor {

namespace {

// The system's reason for the last failed file operation, when it left one.
std::string systemReason() {
    return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

std::unique_ptr<HidAccess> scriptedSensor(std::istream& input, const std::string& name,
                                          std::ostream& errors) {
    // Cleared first, so that an error left by an earlier call is not given as the reason for this
    // one.
    errno = 0;
    SensorScript script = parseSensorScript(input);
    // Reaching the end of the input does not set badbit; a failed read does.
    if (input.bad()) {
        errors << "cannot read the script " << name << systemReason() << '\n';
        return nullptr;
    }
    if (script.error) {
        errors << name << ':' << script.error->line << ": " << script.error->message
               << "; this line and those after it are not played\n";
    }
    return std::make_unique<SimulatedSensor>(std::move(script.steps));
}

} // namespace

std::unique_ptr<HidAccess> simulatedSensorFromArguments(std::span<const std::string> arguments,
                                                        std::ostream& errors) {
    if (arguments.empty()) {
        return std::make_unique<SimulatedSensor>();
    }
    // "--script" alone has size 1 and gets the usage too.
    if (arguments.size() != 2 || arguments[0] != "--script") {
        errors << "usage: fairezr-sim [--script FILE | --script -]\n";
        return nullptr;
    }
    const std::string& path = arguments[1];
    if (path == "-") {
        return scriptedSensor(std::cin, "standard input", errors);
    }
    errno = 0;
    std::ifstream file(path);
    if (!file) {
        errors << "cannot open the script " << path << systemReason() << '\n';
        return nullptr;
    }
    return scriptedSensor(file, path, errors);
}

} // namespace sensor
