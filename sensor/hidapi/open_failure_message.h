#pragma once

#include <string>

namespace sensor {

// The one line shown on standard error when a device cannot be opened: the device, the
// library's reason, and on Linux the udev rule that gives the user access to the sensor.
std::string openFailureMessage(const std::string& path, const std::string& error);

} // namespace sensor
