#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace sensor {

// The five digit registers of the distance count, ten-thousands first. Each holds the
// 4-bit value (0 to 15, kept as it came) of the last data byte that carried its position.
using DigitRegisters = std::array<std::int32_t, 5>;

// Turns the sensor's data bytes into the digit registers and, at each end-of-frame byte,
// the live distance and the last whole frame. Every byte is handled by itself: there is no
// position within a frame, so a frame's digits may come in any order and a digit left out
// keeps its earlier value.
//
// Data byte: bits 7-4 the tag, bits 3-0 the value.
//   tag 0x1, 0x2, 0x3, 0x4, 0x0   ten-thousands, thousands, hundreds, tens, units digit
//   tag 0xF                       end of frame (value ignored)
//   tags 0x5 to 0xE               ignored
class CounterDecoder {
public:
    // Handles one data byte. Returns the live distance at an end-of-frame byte,
    // nothing otherwise.
    std::optional<std::int32_t> decode(std::uint8_t dataByte);

    // The registers as the last data byte left them: between the digit bytes of a frame, the
    // new digits received so far beside the earlier values of the others.
    const DigitRegisters& registers() const { return registers_; }

    // The registers as they stood at the last end-of-frame byte, the count that the live
    // distance shows; all 0 before the first one. A capture takes these: the registers
    // themselves may hold half of a frame, 02999 on the way from 01999 to 02000.
    const DigitRegisters& lastFrame() const { return lastFrame_; }

    // Sets every register and the last frame to 0, as when the main window is created.
    void reset() {
        registers_ = {};
        lastFrame_ = {};
    }

private:
    DigitRegisters registers_{};
    DigitRegisters lastFrame_{};
};

// 10000, 1000, 100, 10 and 1 times the registers, summed: 0 to 166665, never overflows.
std::int32_t liveDistance(const DigitRegisters& registers);

} // namespace sensor
