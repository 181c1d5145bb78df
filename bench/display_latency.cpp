/*
 * Matches each frame's departure with the first paint showing it or a later one, in a single pass
 * over both lists.
 */
#include "bench/display_latency.h"

#include <cstddef>

namespace bench {

DisplayLatencies displayLatencies(const std::vector<std::chrono::steady_clock::time_point>& departures,
                                  const std::vector<FramePaint>& paints) {
    DisplayLatencies latencies;
    const int frames = static_cast<int>(departures.size());
    int nextUnshown = 0;
    int lastPainted = -1;
    for (const FramePaint& paint : paints) {
        // A repaint of the same frame is not counted again.
        if (paint.frame != lastPainted && paint.frame >= 0 && paint.frame < frames) {
            ++latencies.framesPaintedThemselves;
            lastPainted = paint.frame;
        }
        // With 7 frames and paints of 2 and then 5, the first paint settles frames 0 to 2, the
        // second 3 to 5, and frame 6 was never shown.
        for (; nextUnshown <= paint.frame && nextUnshown < frames; ++nextUnshown) {
            const auto latency = paint.at - departures[static_cast<std::size_t>(nextUnshown)];
            latencies.milliseconds.push_back(std::chrono::duration<double, std::milli>(latency).count());
        }
    }
    latencies.framesNeverShown = frames - nextUnshown;
    return latencies;
}

} // namespace bench
