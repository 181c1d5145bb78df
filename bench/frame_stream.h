#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// The sensor's data bytes for `frameCount` whole counter frames of increasing distance,
// firstDistance, firstDistance + 1, ...: six bytes each, the end-of-frame byte last.
// The last distance is at most 99999.
std::vector<std::uint8_t> frameStream(std::uint32_t firstDistance, std::uint32_t frameCount);

inline constexpr int kBytesPerFrame = 6;

} // namespace bench
