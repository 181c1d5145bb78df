// fairezr-bench: every benchmark in turn, each printing its figures against a floor measured
// in the same run. A report, not a test: a missed target does not fail it, only a benchmark
// that could not measure does. `make bench` runs it under Xvfb. Names on the command line
// (startup, report-path, correction, journal, idle-wakeups, scaling) run those alone.
#include "bench/bench_report.h"
#include "bench/child_process.h"
#include "bench/startup_benchmark.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStartupRuns = 30;

// A benchmark with a Qt application of its own runs in a child process; it prints its block.
bool runChildBenchmark(const std::string& program, const std::vector<std::string>& environment) {
    const bench::FinishedRun run = bench::runToEnd(program, environment);
    if (!run.failure.empty()) {
        bench::printFailure(run.failure);
        return false;
    }
    return run.exitCode == 0;
}

struct ChildBenchmark {
    const char* name;
    const char* program;
    std::vector<std::string> environment;
};

const char* const kStartupName = "startup";

const std::vector<ChildBenchmark>& childBenchmarks() {
    static const std::vector<ChildBenchmark> benchmarks{
        {"report-path", "fairezr-bench-report-path", {}},
        {"correction", "fairezr-bench-correction", {"QT_QPA_PLATFORM=offscreen"}},
        {"journal", "fairezr-bench-journal", {"QT_QPA_PLATFORM=offscreen"}},
        {"idle-wakeups", "fairezr-bench-idle-wakeups", {}},
        {"scaling", "fairezr-bench-scaling", {"QT_QPA_PLATFORM=offscreen"}},
    };
    return benchmarks;
}

bool isKnownName(const std::string& name) {
    return name == kStartupName ||
           std::any_of(childBenchmarks().begin(), childBenchmarks().end(),
                       [&](const ChildBenchmark& benchmark) { return name == benchmark.name; });
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> chosen(argv + 1, argv + argc);
    for (const std::string& name : chosen) {
        if (!isKnownName(name)) {
            std::fprintf(stderr, "fairezr-bench: no benchmark is called \"%s\"\n", name.c_str());
            return 2;
        }
    }
    const auto runs = [&](const std::string& name) {
        return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
    };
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
    bool allRan = !runs(kStartupName) || bench::runStartupBenchmark(helpers, kStartupRuns);
    for (const ChildBenchmark& benchmark : childBenchmarks()) {
        if (runs(benchmark.name)) {
            allRan = runChildBenchmark(helpers + "/" + benchmark.program, benchmark.environment) && allRan;
        }
    }
    // With what the programs left in it (sockets, the accessibility bus's files).
    std::error_code removal;
    if (!runtimeDirectory.empty() && std::filesystem::remove_all(runtimeDirectory, removal) == 0) {
        std::fprintf(stderr, "fairezr-bench: removing the runtime folder %s: %s\n", runtimeDirectory.c_str(),
                     removal.message().c_str());
    }
    return allRan ? 0 : 1;
}
