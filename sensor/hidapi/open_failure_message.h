#pragma once

#include "sensor/hidapi/hid_backend.h"

#include <string>

namespace sensor {

// The one line shown on standard error when a device cannot be opened: the device and the
// system's reason; when the user lacks the permission, on Linux, the udev rule that gives the
// user access to the sensor.
std::string openFailureMessage(const std::string& path, const OpenError& error);

} // namespace sensor
