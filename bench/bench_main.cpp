// fairezr-bench: every benchmark in turn, each printing its figures against a floor measured
// in the same run. A report, not a test: a missed target does not fail it, only a benchmark
// that could not measure does. `make bench` runs it under Xvfb.
#include "bench/bench_report.h"
#include "bench/child_process.h"
#include "bench/startup_benchmark.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStartupRuns = 10;

// A benchmark with a Qt application of its own runs in a child process; it prints its block.
bool runChildBenchmark(const std::string& program, const std::vector<std::string>& environment) {
    const bench::FinishedRun run = bench::runToEnd(program, environment);
    if (!run.failure.empty()) {
        bench::printFailure(run.failure);
        return false;
    }
    return run.exitCode == 0;
}

} // namespace

int main() {
    const std::string helpers = bench::ownDirectory();
    std::printf("fairezr benchmarks, %u hardware threads\n", std::thread::hardware_concurrency());
    // Qt wants a private runtime folder; xvfb-run as root gives none.
    std::string runtimeDirectory;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        std::string pattern = "/tmp/fairezr-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr && setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1) == 0) {
            runtimeDirectory = pattern;
        } else {
            std::perror("fairezr-bench: a private runtime folder");
        }
    }
    bool allRan = bench::runStartupBenchmark(helpers, kStartupRuns);
    allRan = runChildBenchmark(helpers + "/fairezr-bench-report-path", {}) && allRan;
    allRan =
        runChildBenchmark(helpers + "/fairezr-bench-correction", {"QT_QPA_PLATFORM=offscreen"}) && allRan;
    allRan = runChildBenchmark(helpers + "/fairezr-bench-journal", {"QT_QPA_PLATFORM=offscreen"}) && allRan;
    allRan = runChildBenchmark(helpers + "/fairezr-bench-idle-wakeups", {}) && allRan;
    allRan = runChildBenchmark(helpers + "/fairezr-bench-scaling", {"QT_QPA_PLATFORM=offscreen"}) && allRan;
    if (!runtimeDirectory.empty() && rmdir(runtimeDirectory.c_str()) != 0) {
        std::perror("fairezr-bench: removing the runtime folder");
    }
    return allRan ? 0 : 1;
}
