#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The name of the environment variable that tells a probe which file descriptor to signal on.
inline constexpr const char* kSignalFdVariable = "FAIREZR_BENCH_SIGNAL_FD";

// A probe run: from just before the fork to the probe's first byte on its signal pipe.
struct SignalledRun {
    std::optional<std::chrono::nanoseconds> untilSignal; // nothing when no byte came in time
    long peakKilobytes = 0;                              // the child's ru_maxrss
    int waitStatus = 0;                                  // as wait4 gives it
    std::string failure;                                 // why the run tells nothing, or empty
};

// Starts `program` with the write end of a pipe open in it, its number in kSignalFdVariable,
// waits up to `deadline` for one byte on that pipe, then for the child's end (killing it when
// no byte came). The child's output goes to /dev/null unless `keepOutput`.
SignalledRun runUntilSignal(const std::string& program, std::chrono::seconds deadline, bool keepOutput);

// Runs `program` with `extraEnvironment` ("NAME=value") added, its output on ours, and waits
// for it. Returns its exit code, or a failure text when it could not run or was killed.
struct FinishedRun {
    int exitCode = -1;
    std::string failure;
};
FinishedRun runToEnd(const std::string& program, const std::vector<std::string>& extraEnvironment);

// The folder of the running executable, where the benchmark's helpers are.
std::string ownDirectory();

} // namespace bench
