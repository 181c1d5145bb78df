/*
 * Joins the frames of consecutive distances into one byte sequence.
 */
#include "bench/frame_stream.h"

#include "sensor/simulated/counter_frame.h"

namespace bench {

std::vector<std::uint8_t> frameStream(std::uint32_t firstDistance, std::uint32_t frameCount) {
    std::vector<std::uint8_t> bytes;
    // The count is widened before it is multiplied, so that the product is not taken in 32 bits.
    bytes.reserve(static_cast<std::size_t>(frameCount) * kBytesPerFrame);
    for (std::uint32_t frame = 0; frame < frameCount; ++frame) {
        const sensor::CounterFrame counter = sensor::counterFrame(firstDistance + frame);
        bytes.insert(bytes.end(), counter.begin(), counter.end());
    }
    return bytes;
}

} // namespace bench
