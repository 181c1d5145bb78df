#pragma once

#include "sensor/hid_access.h"

#include <memory>
#include <ostream>
#include <span>
#include <string>

namespace sensor {

// The HID access layer of fairezr-sim, from the arguments that follow the program's name:
//   (none)            the simulated sensor drives on its own (simulated_sensor.h)
//   --script FILE     it plays the script in FILE (sensor_script.h)
//   --script -        it plays the script read from standard input, to its end, before it returns
// Returns nullptr after one line on `errors` for other arguments (the usage) and for a
// script that cannot be opened or read. A malformed line is told on `errors` with its line
// number, and the sensor returned plays the lines before it.
std::unique_ptr<HidAccess> simulatedSensorFromArguments(std::span<const std::string> arguments,
                                                        std::ostream& errors);

} // namespace sensor
