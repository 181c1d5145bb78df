#pragma once

#include <array>
#include <cstdint>

namespace sensor {

// The largest count the sensor's five digits carry; the wheel's count wraps to 0 after it.
inline constexpr std::uint32_t kLargestCount = 99999;

// The data bytes the sensor sends for one count: the five digits, each tagged with its
// position (0x1 ten-thousands, 0x2 thousands, 0x3 hundreds, 0x4 tens, 0x0 units) in that
// order, then the end-of-frame byte 0xF0.
using CounterFrame = std::array<std::uint8_t, 6>;

// `count` is at most kLargestCount.
CounterFrame counterFrame(std::uint32_t count);

} // namespace sensor
