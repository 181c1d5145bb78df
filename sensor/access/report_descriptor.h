#pragma once

#include <cstdint>
#include <span>

namespace sensor {

// Whether a HID report descriptor declares report IDs. A device that declares them starts
// every report with its ID; one that does not sends the data alone. A truncated descriptor
// is judged on its complete items.
bool reportDescriptorDeclaresReportIds(std::span<const std::uint8_t> descriptor);

} // namespace sensor
