#pragma once

#include <chrono>

namespace bench {

// The CPU time the calling thread has used so far (CLOCK_THREAD_CPUTIME_ID); zero when the
// clock cannot be read.
std::chrono::nanoseconds threadCpuTime();

} // namespace bench
