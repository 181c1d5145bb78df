#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// A child process started: its number, or why it could not be.
struct Launched {
    pid_t pid = -1;
    std::string failure;
};

// Starts `program` with `extraEnvironment` ("NAME=value") added to ours. Its output goes to
// /dev/null when `quiet`, else to ours; `keepFd`, when not -1, stays open in it.
Launched launch(const std::string& program, const std::vector<std::string>& extraEnvironment, bool quiet,
                int keepFd = -1);

// Waits for a child's end: how it ended (as wait4 gives it) and its peak memory.
struct Ended {
    int waitStatus = 0;
    long peakKilobytes = 0; // ru_maxrss
    std::string failure;    // wait4 failed, or empty
};
Ended waitForEnd(pid_t child);

// "exit code N" or "killed by NAME".
std::string describeEnd(int waitStatus);

// Runs `program` with `extraEnvironment` added, its output on ours, and waits for it. Returns
// its exit code, or a failure text when it could not run or was killed.
struct FinishedRun {
    int exitCode = -1;
    std::string failure;
};
FinishedRun runToEnd(const std::string& program, const std::vector<std::string>& extraEnvironment);

// The folder of the running executable, where the benchmark's helpers are.
std::string ownDirectory();

} // namespace bench
