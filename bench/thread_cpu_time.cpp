#include "thread_cpu_time.h"

#include <cstdio>
#include <ctime>

namespace bench {

std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        std::perror("clock_gettime(CLOCK_THREAD_CPUTIME_ID)");
        return {};
    }
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace bench
