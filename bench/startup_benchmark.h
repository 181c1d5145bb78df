#pragma once

#include <string>

namespace bench {

// Launch to first paint, and peak memory, of the program against a minimal Qt Widgets window:
// `runs` runs of each, alternating, after one unrecorded run of each. Prints its block.
// False when a probe failed to run.
bool runStartupBenchmark(const std::string& helperDirectory, int runs);

} // namespace bench
