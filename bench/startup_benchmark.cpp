/*
 * Measures how long a probe program takes from launch to its first visible paint and how much
 * memory it peaks at, against a minimal window as the floor. One sample launches a probe, waits on
 * the shared damage watch, then reaps the process; a comparison alternates samples of the two
 * programs and reduces them to medians. The whole comparison runs twice, first on the bare display
 * and then with a window manager started on it, and only the first gets a verdict. A failed sample
 * ends the benchmark with false, whereas a missed target does not.
 */
#include "bench/startup_benchmark.h"

#include "bench/bench_report.h"
#include "bench/child_process.h"
#include "bench/first_damage_watch.h"
#include "bench/statistics.h"
#include "bench/window_manager.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

constexpr double kTimeRatioTarget = 1.15;
constexpr double kExtraMemoryTargetMebibytes = 6;
constexpr std::chrono::seconds kProbeDeadline{30};

// The two lists grow together, one entry in each for a counted run, and stay empty until the first
// one succeeds.
struct ProbeSamples {
    std::vector<double> milliseconds;
    std::vector<double> mebibytes;
};

// One start: from just before the fork to the X server's first damage of the probe's window
// once its first paint began, then the probe's end (it ends by itself once that paint is
// flushed) and its peak memory.
bool sample(const std::string& probe, FirstDamageWatch& watch, ProbeSamples* samples) {
    // The same watch serves run after run, so it is rearmed before the launch, ahead of anything
    // the new probe can draw.
    watch.rearm();
    int paintBegan[2];
    if (pipe2(paintBegan, O_CLOEXEC) != 0) {
        printFailure(std::string("pipe2: ") + std::strerror(errno));
        return false;
    }
    const auto launchedAt = std::chrono::steady_clock::now();
    // The probe learns the number of the pipe's write end from its environment. The descriptor is
    // also handed to launch, since O_CLOEXEC would by default close it at the exec.
    const Launched launched =
        launch(probe, {std::string(kPaintBeganFdVariable) + "=" + std::to_string(paintBegan[1])}, true,
               paintBegan[1]);
    // The parent's copy of the write end must go: while it is open, the read end cannot reach end
    // of file, even if the probe dies without painting.
    close(paintBegan[1]);
    if (!launched.failure.empty()) {
        close(paintBegan[0]);
        printFailure(launched.failure);
        return false;
    }
    const std::optional<std::chrono::steady_clock::time_point> damaged =
        watch.waitForFirstPaint(paintBegan[0], kProbeDeadline);
    close(paintBegan[0]);
    // A probe that missed the deadline may never end by itself, so it is killed before the wait
    // below, which also reaps it. Returning here at once would leave the process behind.
    if (!damaged) {
        kill(launched.pid, SIGKILL);
    }
    const Ended ended = waitForEnd(launched.pid);
    if (!damaged) {
        printFailure(probe + ": the X server saw no paint of its window within the deadline");
        return false;
    }
    // The wait status is only read when the wait itself succeeded. A probe that painted but then
    // crashed or exited with a nonzero code gives no sample.
    if (!ended.failure.empty() || !WIFEXITED(ended.waitStatus) || WEXITSTATUS(ended.waitStatus) != 0) {
        printFailure(probe + ": " + (ended.failure.empty() ? describeEnd(ended.waitStatus) : ended.failure));
        return false;
    }
    // A null pointer marks a warm-up run: it must succeed like the others, but its figures are
    // dropped.
    if (samples != nullptr) {
        samples->milliseconds.push_back(
            std::chrono::duration<double, std::milli>(*damaged - launchedAt).count());
        samples->mebibytes.push_back(static_cast<double>(ended.peakKilobytes) / 1024);
    }
    return true;
}

std::string summary(const ProbeSamples& samples) {
    // The iterators are dereferenced below, so there must be at least one sample, which means runs
    // must be at least 1.
    const auto [fastest, slowest] =
        std::minmax_element(samples.milliseconds.begin(), samples.milliseconds.end());
    return format("%7.1f ms  %6.1f MiB   (time %.1f to %.1f ms)", median(samples.milliseconds),
                  median(samples.mebibytes), *fastest, *slowest);
}

struct Comparison {
    ProbeSamples program;
    ProbeSamples floor;
    double timeRatio = 0;
    double extraMemory = 0;
};

// The first run of each fills the page cache; it is not counted. Then the two take turns.
std::optional<Comparison> compare(const std::string& program, const std::string& floor,
                                  FirstDamageWatch& watch, int runs) {
    if (!sample(program, watch, nullptr) || !sample(floor, watch, nullptr)) {
        return std::nullopt;
    }
    Comparison comparison;
    for (int run = 0; run < runs; ++run) {
        if (!sample(program, watch, &comparison.program) || !sample(floor, watch, &comparison.floor)) {
            return std::nullopt;
        }
    }
    // With medians of 230 ms and 200 ms the ratio is 1.15; with 50 MiB and 45 MiB the extra memory
    // is 5 MiB. It turns negative when the program uses less than the floor.
    comparison.timeRatio = median(comparison.program.milliseconds) / median(comparison.floor.milliseconds);
    comparison.extraMemory = median(comparison.program.mebibytes) - median(comparison.floor.mebibytes);
    return comparison;
}

void printComparison(const Comparison& comparison) {
    printRow("fairezr (SystemHidAccess, French, FormCreate)", summary(comparison.program));
    printRow("floor: 978 x 581 window, text in its 8 faces", summary(comparison.floor));
    printRow("ratio of times", format("%.2fx", comparison.timeRatio));
    printRow("extra memory", format("%+.1f MiB", comparison.extraMemory));
}

} // namespace

bool runStartupBenchmark(const std::string& helperDirectory, int runs) {
    const std::string program = helperDirectory + "/fairezr-bench-startup-probe";
    const std::string floor = helperDirectory + "/fairezr-bench-minimal-window";
    printHeading(format("Start-up, no window manager: fork to the X server's first damage of the window "
                        "(DAMAGE), and peak memory (ru_maxrss); median of %d runs each",
                        runs));
    std::string failure;
    std::optional<FirstDamageWatch> watch = FirstDamageWatch::open(failure);
    if (!watch) {
        printFailure(failure);
        return false;
    }
    const std::optional<Comparison> bare = compare(program, floor, *watch, runs);
    if (!bare) {
        return false;
    }
    printComparison(*bare);
    // Both limits are inclusive and both must hold. The verdict is only printed and does not
    // change the return value.
    printVerdict(bare->timeRatio <= kTimeRatioTarget && bare->extraMemory <= kExtraMemoryTargetMebibytes,
                 format("at most %.2fx the floor's time and %.0f MiB more memory", kTimeRatioTarget,
                        kExtraMemoryTargetMebibytes));

    printHeading(format("Start-up under openbox: the same, the window manager placing and framing each "
                        "window; median of %d runs each",
                        runs));
    // The manager must stay in scope through the second comparison, because its destructor ends
    // openbox. Declared after the watch, it is also destroyed before it.
    const std::optional<WindowManager> manager = WindowManager::start(*watch, failure);
    if (!manager) {
        printFailure(failure);
        return false;
    }
    const std::optional<Comparison> managed = compare(program, floor, *watch, runs);
    if (!managed) {
        return false;
    }
    printComparison(*managed);
    printRow("(reported: the goal reads the runs without a window manager, whose map delay hides nothing)",
             "");
    return true;
}

} // namespace bench
