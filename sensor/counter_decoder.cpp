/*
 * Splits each data byte into a tag and a value, stores a digit in the register its tag selects,
 * and at an end-of-frame tag copies the registers and returns their weighted sum.
 */
#include "sensor/counter_decoder.h"

namespace sensor {

namespace {

constexpr std::uint8_t kEndOfFrameTag = 0xF;

// Register index of a digit tag, ten-thousands first; -1 for a tag that carries no digit.
constexpr int registerOfTag(std::uint8_t tag) {
    switch (tag) {
    case 0x1:
        return 0;
    case 0x2:
        return 1;
    case 0x3:
        return 2;
    case 0x4:
        return 3;
    case 0x0:
        return 4;
    default:
        return -1;
    }
}

} // namespace

std::int32_t liveDistance(const DigitRegisters& registers) {
    return 10000 * registers[0] + 1000 * registers[1] + 100 * registers[2] + 10 * registers[3] + registers[4];
}

std::optional<std::int32_t> CounterDecoder::decode(std::uint8_t dataByte) {
    const std::uint8_t tag = dataByte >> 4;
    const std::int32_t value = dataByte & 0x0F;
    if (tag == kEndOfFrameTag) {
        lastFrame_ = registers_;
        return liveDistance(lastFrame_);
    }
    // The byte 0x23 stores 3 in registers_[1]. Tags without a digit give -1, which must not reach
    // the array index.
    if (const int index = registerOfTag(tag); index >= 0) {
        registers_[index] = value;
    }
    return std::nullopt;
}

} // namespace sensor
