#pragma once

#include <chrono>
#include <vector>

namespace bench {

// A paint of the distance label: when it happened and which frame's distance it showed.
struct FramePaint {
    std::chrono::steady_clock::time_point at;
    int frame = 0;
};

struct DisplayLatencies {
    // Per frame shown, in milliseconds: from the frame leaving the reader to the first paint
    // that showed it or a later frame (repaints are coalesced, so a frame can be overtaken).
    std::vector<double> milliseconds;
    int framesPaintedThemselves = 0; // frames whose own distance was painted
    int framesNeverShown = 0;        // frames after the last paint
};

// `departures[k]`: when frame k left the reader. `paints`: in the order they happened.
DisplayLatencies displayLatencies(const std::vector<std::chrono::steady_clock::time_point>& departures,
                                  const std::vector<FramePaint>& paints);

} // namespace bench
