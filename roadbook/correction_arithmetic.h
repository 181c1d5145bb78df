#pragma once

#include <cstdint>
#include <optional>

namespace roadbook {

// The correction's arithmetic, bit for bit the same on every compiler and processor
// (it never uses long double):
//  - the ratio is the exact quotient rounded to a 64-bit significand, then to a double,
//    both to nearest with ties to even;
//  - the corrected distance is the exact product of the measured distance and the ratio,
//    rounded to a 64-bit significand (ties to even), truncated toward zero.

// true length / last measured distance; nothing when the last measured distance is 0.
std::optional<double> correctionRatio(std::int32_t trueLength, std::int32_t lastMeasuredDistance);

// measured distance x ratio, truncated. |ratio| <= 2^31, so the result fits 64 bits.
std::int64_t correctedDistance(std::int32_t measuredDistance, double ratio);

} // namespace roadbook
