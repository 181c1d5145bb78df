#pragma once

#include "sensor/access/hid_backend.h"

#include <memory>

namespace sensor {

// The backend of the system the program is built for: each platform's folder of sensor/
// defines it (sensor/linux/, sensor/windows/), and the build links the one of its system
// (the sensor_system library).
std::unique_ptr<HidBackend> systemHidBackend();

} // namespace sensor
