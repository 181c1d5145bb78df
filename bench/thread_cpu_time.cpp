/*
 * Reads the CPU clocks of the thread and the process through one helper, which reports a failed
 * read on standard error and returns zero, so a difference of two readings is meaningful only if
 * both succeeded.
 */
#include "bench/thread_cpu_time.h"

#include <cstdio>
#include <ctime>

namespace bench {

namespace {

std::chrono::nanoseconds cpuTime(clockid_t clock, const char* name) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) {
        std::perror(name);
        return {};
    }
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

std::chrono::nanoseconds threadCpuTime() {
    return cpuTime(CLOCK_THREAD_CPUTIME_ID, "clock_gettime(CLOCK_THREAD_CPUTIME_ID)");
}

std::chrono::nanoseconds processCpuTime() {
    return cpuTime(CLOCK_PROCESS_CPUTIME_ID, "clock_gettime(CLOCK_PROCESS_CPUTIME_ID)");
}

} // namespace bench
