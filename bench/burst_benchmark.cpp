/*
 * Times how long a large batch of reports takes from the reader's queue to the label, and compares
 * it with a floor: the same kind of bytes decoded in a plain loop that sets a label directly. Each
 * run first lets the reader take in the whole batch, then starts the clock and lets the UI thread
 * handle its events. Path and floor alternate within one loop and are both timed by untilShown, so
 * their medians can be divided. A run that shows the wrong text or leaves reports over ends the
 * benchmark without a verdict.
 */
#include "bench/bench_report.h"
#include "bench/frame_stream.h"
#include "bench/paint_watch.h"
#include "bench/process_events_until.h"
#include "bench/report_path_benchmarks.h"
#include "bench/report_path_rig.h"
#include "bench/statistics.h"
#include "sensor/counter_decoder.h"

#include <functional>
#include <QLabel>
#include <vector>

namespace {

constexpr int kFrames = 33334; // 200 004 reports, whole frames only
constexpr int kReports = kFrames * bench::kBytesPerFrame;
constexpr int kRuns = 5;
constexpr double kRatioTarget = 2.0;
constexpr std::chrono::seconds kDeadline{60};

using Seconds = std::chrono::duration<double>;

// A run counts from elsewhere than the one before, so that the label's last text changes.
int firstDistanceAfter(const QString& shown) {
    // A run from 0 ends at 33333 and one from 50000 ends at 83333. If the label shows 33333, the
    // next run starts at 50000, otherwise at 0. With the same last text twice, the text check
    // would be true before anything was drained.
    return shown == QString::number(kFrames - 1) ? 50000 : 0;
}

// The time from the start of `work` to the first paint of `label` showing the last frame's
// distance, the UI thread handling its events after `work`; not `painted`, to the moment the
// label's text is that distance. Nothing when it did not come within the deadline.
std::optional<double> untilShown(QLabel& label, int firstDistance, bool painted,
                                 const std::function<void()>& work) {
    std::optional<bench::Clock::time_point> shown;
    // The callback writes to `shown`, so the watch is declared after it and goes first. It gets an
    // empty callback when only the text counts.
    const PaintWatch watch(label, firstDistance, kFrames,
                           painted ? [&shown] { shown = bench::Clock::now(); } : std::function<void()>());
    const QString lastDistance = QString::number(firstDistance + kFrames - 1);
    // Started after the watch and the expected text are ready, so that preparing them is not
    // timed.
    const auto started = bench::Clock::now();
    work();
    const bool done = processEventsUntil(
        [&] {
            // `!shown` keeps the first moment the text was seen, should the condition be evaluated
            // again.
            if (!painted && !shown && label.text() == lastDistance) {
                shown = bench::Clock::now();
            }
            return shown.has_value();
        },
        kDeadline);
    if (!done) {
        return std::nullopt;
    }
    return Seconds(*shown - started).count();
}

} // namespace

bool runBurstBenchmark(ReportPathRig& rig, QLabel& floorLabel, bool onScreen) {
    bench::printHeading(bench::format(
        "Report path, burst, windows %s: %d reports (%d frames) queued at once, then drained by the UI "
        "thread up to the %s of the last frame; median of %d runs",
        onScreen ? "on screen" : "hidden", kReports, kFrames, onScreen ? "paint" : "text", kRuns));
    std::vector<double> pathSeconds;
    std::vector<double> floorSeconds;
    for (int run = 0; run < kRuns; ++run) {
        const int firstDistance = firstDistanceAfter(rig.liveDistance().text());
        rig.reports().start(bench::frameStream(firstDistance, kFrames), std::chrono::nanoseconds(0));
        // The clock starts only after this wait, so the path's time covers delivery to the label
        // and not the reading.
        if (!rig.reports().waitUntilAllRead(kDeadline)) {
            bench::printFailure("the reader did not read every report");
            return false;
        }
        rig.reports().finishSending();
        // The work is empty: everything is queued already, and handling the events is what gets
        // timed.
        const std::optional<double> path = untilShown(rig.liveDistance(), firstDistance, onScreen, [] {});
        // The right last text is not enough: reports still pending would mean that the time covers
        // only part of the work.
        if (!path || !rig.nothingPending()) {
            bench::printFailure(bench::format("lab_kms shows \"%s\" instead of %d, or reports are left over",
                                              qPrintable(rig.liveDistance().text()),
                                              firstDistance + kFrames - 1));
            return false;
        }
        pathSeconds.push_back(*path);

        // The floor: the same bytes, from memory, through the project's counter decoder, the label
        // set at every frame.
        const int floorFirstDistance = firstDistanceAfter(floorLabel.text());
        // Built before untilShown starts its clock, so the floor pays for decoding and label
        // updates but not for making the bytes.
        const std::vector<std::uint8_t> bytes = bench::frameStream(floorFirstDistance, kFrames);
        const std::optional<double> floor = untilShown(floorLabel, floorFirstDistance, onScreen, [&] {
            // A new decoder for each run, so that no state carries over from the run before.
            sensor::CounterDecoder decoder;
            for (const std::uint8_t byte : bytes) {
                if (const std::optional<std::int32_t> distance = decoder.decode(byte)) {
                    floorLabel.setText(QString::number(*distance));
                }
            }
        });
        if (!floor) {
            bench::printFailure("the floor's label did not show its last frame");
            return false;
        }
        floorSeconds.push_back(*floor);
    }
    const double pathTime = bench::median(pathSeconds);
    const double floorTime = bench::median(floorSeconds);
    const double ratio = pathTime / floorTime;
    // Times are in seconds until here: 0.1 s prints as 100.0 ms and 200004 / 0.1 = 2000040
    // reports/s.
    bench::printRow("report path (SystemHidAccess to lab_kms)",
                    bench::format("%8.1f ms   %9.0f reports/s", pathTime * 1000, kReports / pathTime));
    bench::printRow("floor: the bytes decoded, label at each frame",
                    bench::format("%8.1f ms   %9.0f reports/s", floorTime * 1000, kReports / floorTime));
    bench::printRow("ratio of times", bench::format("%.2fx", ratio));
    if (onScreen) {
        // A path of 30 ms over a floor of 20 ms gives 1.50x and meets the target; exactly 2.0
        // still does.
        bench::printVerdict(ratio <= kRatioTarget,
                            bench::format("at most %.1fx the floor's time", kRatioTarget));
    } else {
        bench::printRow("(reported: the goal reads the runs on screen, painted)", "");
    }
    // True means that the measurement worked, even when the target was missed.
    return true;
}
