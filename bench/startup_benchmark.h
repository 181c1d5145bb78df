#pragma once

#include <string>

namespace bench {

// Start-up of the program against a minimal Qt Widgets window of the same size and faces, each
// timed from its fork to the X server's first damage of its window, alternating, `runs` of each;
// without a window manager (the goal's reading) and then under openbox. Prints its blocks; false
// when it could not measure.
bool runStartupBenchmark(const std::string& helperDirectory, int runs);

} // namespace bench
