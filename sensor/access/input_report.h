#pragma once

#include "sensor/hid_access.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace sensor {

// One input report as the access layer hands it out: byte 0 the report ID (0 for a device
// whose reports carry none), the data from byte 1; longer reports are cut to fit.
struct InputReport {
    std::array<std::uint8_t, kMaxInputReportSize> bytes{};
    std::size_t size = 0;
};

} // namespace sensor
