#pragma once

#include <chrono>

namespace bench {

// The CPU time the calling thread has used so far (CLOCK_THREAD_CPUTIME_ID); zero when the
// clock cannot be read.
std::chrono::nanoseconds threadCpuTime();

// The CPU time every thread of this process has used so far (CLOCK_PROCESS_CPUTIME_ID); zero
// when the clock cannot be read.
std::chrono::nanoseconds processCpuTime();

} // namespace bench
