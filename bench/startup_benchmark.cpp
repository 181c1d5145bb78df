#include "bench/startup_benchmark.h"

#include "bench/bench_report.h"
#include "bench/child_process.h"
#include "bench/statistics.h"

#include <algorithm>
#include <vector>

namespace bench {

namespace {

constexpr double kTimeRatioTarget = 1.2;
constexpr double kExtraMemoryTargetMebibytes = 6;
constexpr std::chrono::seconds kProbeDeadline{30};

struct ProbeSamples {
    std::vector<double> milliseconds;
    std::vector<double> mebibytes;
};

bool sample(const std::string& probe, ProbeSamples* samples) {
    const SignalledRun run = runUntilSignal(probe, kProbeDeadline, false);
    if (!run.failure.empty()) {
        printFailure(run.failure);
        return false;
    }
    if (samples != nullptr) {
        samples->milliseconds.push_back(std::chrono::duration<double, std::milli>(*run.untilSignal).count());
        samples->mebibytes.push_back(static_cast<double>(run.peakKilobytes) / 1024);
    }
    return true;
}

std::string summary(const ProbeSamples& samples) {
    const auto [fastest, slowest] =
        std::minmax_element(samples.milliseconds.begin(), samples.milliseconds.end());
    return format("%7.1f ms  %6.1f MiB   (time %.1f to %.1f ms)", median(samples.milliseconds),
                  median(samples.mebibytes), *fastest, *slowest);
}

} // namespace

bool runStartupBenchmark(const std::string& helperDirectory, int runs) {
    printHeading(format("Start-up: launch (fork) to the main window's first paint, and peak memory "
                        "(ru_maxrss); median of %d runs each",
                        runs));
    const std::string program = helperDirectory + "/fairezr-bench-startup-probe";
    const std::string minimal = helperDirectory + "/fairezr-bench-minimal-window";
    // The first run of each fills the page cache; it is not counted.
    if (!sample(program, nullptr) || !sample(minimal, nullptr)) {
        return false;
    }
    ProbeSamples programSamples;
    ProbeSamples minimalSamples;
    for (int run = 0; run < runs; ++run) {
        if (!sample(program, &programSamples) || !sample(minimal, &minimalSamples)) {
            return false;
        }
    }
    const double timeRatio = median(programSamples.milliseconds) / median(minimalSamples.milliseconds);
    const double extraMemory = median(programSamples.mebibytes) - median(minimalSamples.mebibytes);
    printRow("fairezr (SystemHidAccess, French, FormCreate)", summary(programSamples));
    printRow("floor: minimal Qt window (widget + label)", summary(minimalSamples));
    printRow("ratio of times", format("%.2fx", timeRatio));
    printRow("extra memory", format("%+.1f MiB", extraMemory));
    printVerdict(timeRatio <= kTimeRatioTarget && extraMemory <= kExtraMemoryTargetMebibytes,
                 format("at most %.1fx the floor's time and %.0f MiB more memory", kTimeRatioTarget,
                        kExtraMemoryTargetMebibytes));
    return true;
}

} // namespace bench
