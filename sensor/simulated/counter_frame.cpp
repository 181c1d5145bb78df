/*
 * Encodes a count as the simulated sensor's six-byte frame.
 */
#include "sensor/simulated/counter_frame.h"

#include <cassert>

namespace sensor {

CounterFrame counterFrame(std::uint32_t count) {
    assert(count <= kLargestCount);
    constexpr std::uint8_t kEndOfFrame = 0xF0;
    // Count 412 gives 0x10 0x20 0x34 0x41 0x02 0xF0.
    const auto digit = [count](std::uint8_t tag, std::uint32_t weight) {
        return static_cast<std::uint8_t>(tag << 4 | (count / weight) % 10);
    };
    return {digit(0x1, 10000), digit(0x2, 1000), digit(0x3, 100), digit(0x4, 10), digit(0x0, 1), kEndOfFrame};
}

} // namespace sensor
