#pragma once

#include "sensor/access/hid_backend.h"

#include <string>

namespace sensor {

// The one line shown on standard error when a device cannot be opened: the device and the
// system's reason; when the user lacks the permission, the backend's advice (on Linux, the udev
// rule that gives the user access to the sensor).
std::string openFailureMessage(const std::string& path, const fairezr::Failure<OpenFailure>& failure,
                               const std::string& accessDeniedAdvice);

} // namespace sensor
