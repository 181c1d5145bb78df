#include "bench/bench_report.h"
#include "bench/display_latency.h"
#include "bench/floor_reader.h"
#include "bench/frame_stream.h"
#include "bench/live_distance_sequence.h"
#include "bench/paint_watch.h"
#include "bench/report_path_benchmarks.h"
#include "bench/report_path_rig.h"
#include "bench/statistics.h"
#include "bench/thread_cpu_time.h"

#include <functional>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <thread>
#include <vector>

namespace {

constexpr int kReportsPerSecond = 8000;
// 125 microseconds, with no remainder.
constexpr std::chrono::nanoseconds kInterval{1'000'000'000 / kReportsPerSecond};
constexpr int kFrames = 13334; // ten seconds of reports, whole frames only
// 13334 * 6 = 80004 reports, which take 10.0005 s at this pace.
constexpr int kReports = kFrames * bench::kBytesPerFrame;
// About twice the sending time; a run that reaches it ends with lastFrameShown still false.
constexpr std::chrono::seconds kDeadline{20};
// How often a run without paints looks whether its last frame has come.
constexpr std::chrono::milliseconds kEndPoll{20};
constexpr double kCpuTarget = 6;
constexpr double kLatencyTarget = 16.7;

// Each run counts from its own first distance, apart from what earlier runs left in the labels.
constexpr int kPathFirstDistance = 10000;
// The first run ends at 10000 + 13334 - 1 = 23333, so the hidden run's 30000 to 43333 share no
// text with it, and a distance left in the label cannot pass for a new one.
constexpr int kHiddenPathFirstDistance = 30000;

using Departures = std::vector<bench::Clock::time_point>;

struct PacedRun {
    bool lastFrameShown = false;
    double uiCpuPercent = 0;
    double processCpuPercent = 0; // every thread of the program, the device's stand-in not
    bench::DisplayLatencies latencies;
};

// Runs the UI thread's loop while `feed` has the reports sent, until `label` paints the last
// frame (or, when `painted` is false, takes its text). `departures` then says when each frame
// left its sender, and `standInCpuTime` how much CPU time the device's stand-in took, which
// is no part of the program's.
PacedRun pacedRun(QLabel& label, int firstDistance, bool painted, const std::function<void()>& feed,
                  const std::function<Departures()>& departures,
                  const std::function<std::chrono::nanoseconds()>& standInCpuTime) {
    PacedRun result;
    QEventLoop loop;
    const auto lastFrameShown = [&] {
        result.lastFrameShown = true;
        loop.quit();
    };
    // Without paints the watch gets an empty function, and the timer below finds the end of the
    // run instead.
    PaintWatch watch(label, firstDistance, kFrames, painted ? lastFrameShown : std::function<void()>());
    QTimer endPoll;
    if (!painted) {
        const QString lastDistance = QString::number(firstDistance + kFrames - 1);
        // lastDistance is captured by copy because it goes out of scope with this block, before
        // loop.exec() lets the timer fire. The rest lives until the function returns and is
        // captured by reference.
        QObject::connect(&endPoll, &QTimer::timeout, &loop, [&, lastDistance] {
            if (label.text() == lastDistance) {
                lastFrameShown();
            }
        });
        endPoll.start(kEndPoll);
    }
    // The loop is the timer's context object, so a shot still pending when the run ends is dropped
    // with it and cannot reach a later run.
    QTimer::singleShot(kDeadline, &loop, &QEventLoop::quit);
    // The clocks start before feed(), so the work of starting the run, the making of the frame
    // stream included, counts as the program's.
    const auto cpuStarted = bench::threadCpuTime();
    const auto processCpuStarted = bench::processCpuTime();
    const auto started = bench::Clock::now();
    feed();
    loop.exec();
    // The clocks are read before departures() is called, so that finishing the sending and
    // matching the latencies are not counted.
    const auto cpu = bench::threadCpuTime() - cpuStarted;
    const auto processCpu = bench::processCpuTime() - processCpuStarted;
    const std::chrono::duration<double> wall = bench::Clock::now() - started;
    result.uiCpuPercent = 100.0 * std::chrono::duration<double>(cpu) / wall;
    result.latencies = bench::displayLatencies(departures(), watch.paints());
    result.processCpuPercent = 100.0 * std::chrono::duration<double>(processCpu - standInCpuTime()) / wall;
    return result;
}

// The report path's run, with what it takes to tell that no report was lost or reordered.
struct PathRun {
    PacedRun paced;
    int messages = 0;
    int framesInOrder = 0;
    QString fault;
    bool nothingLeft = false;
    QString lastText; // lab_kms at the end

    // The counts complement each other: 80004 messages show that no report is missing or extra,
    // and 13334 frames in order that the label skipped and repeated none.
    bool complete() const {
        return paced.lastFrameShown && messages == kReports && framesInOrder == kFrames && fault.isEmpty() &&
               nothingLeft;
    }
};

PathRun pathRun(ReportPathRig& rig, int firstDistance, bool painted) {
    PathRun run;
    LiveDistanceSequence sequence(rig.liveDistance(), firstDistance);
    // The hook refers to the local `sequence`, so it is taken out again below before this function
    // returns.
    rig.watchMessages([&sequence] { sequence.beforeMessage(); });
    run.paced = pacedRun(
        rig.liveDistance(), firstDistance, painted,
        [&] { rig.reports().start(bench::frameStream(firstDistance, kFrames), kInterval); },
        [&] {
            // pacedRun() asks for the departures first and for the CPU time later, so
            // finishSending() is called twice in a run and must bear it.
            rig.reports().finishSending();
            return rig.reports().endOfFrameDepartures();
        },
        [&] { return rig.reports().finishSending(); });
    rig.watchMessages({});
    // The last frame's text may have no message after it, so this final look is what counts it.
    run.framesInOrder = sequence.finish();
    run.messages = sequence.messages();
    run.fault = sequence.fault();
    run.nothingLeft = rig.nothingPending();
    run.lastText = rig.liveDistance().text();
    return run;
}

// The floor's own prepared sensor at the same pace, read by its reader thread.
PacedRun floorRun(QLabel& floorLabel, bench::PreparedReports& floorReports, bool& complete) {
    FloorReader reader(floorLabel);
    const int node = floorReports.openNode();
    // Without a node an empty result goes back, and `complete` tells the caller that nothing was
    // measured.
    complete = node >= 0;
    if (!complete) {
        return {};
    }
    const PacedRun run = pacedRun(
        floorLabel, kPathFirstDistance, true,
        [&] {
            // The reader is started before the sending and takes over the node, which it closes
            // itself.
            reader.start(node, kReports);
            floorReports.start(bench::frameStream(kPathFirstDistance, kFrames), kInterval);
        },
        [&] {
            floorReports.finishSending();
            return floorReports.endOfFrameDepartures();
        },
        [&] { return floorReports.finishSending(); });
    reader.join();
    return run;
}

std::string latencyFigures(const bench::DisplayLatencies& latencies) {
    if (latencies.milliseconds.empty()) {
        return "no frame shown";
    }
    // The maximum is the 100th percentile. The empty list was dealt with above, as it has no
    // median.
    return bench::format("p50 %5.2f ms  p99 %5.2f ms  max %6.2f ms  (%d frames painted themselves)",
                         bench::median(latencies.milliseconds), bench::percentile(latencies.milliseconds, 99),
                         bench::percentile(latencies.milliseconds, 100), latencies.framesPaintedThemselves);
}

std::string completeness(const PathRun& run) {
    return bench::format("%d / %d reports handled, %d / %d frames in order%s%s%s", run.messages, kReports,
                         run.framesInOrder, kFrames, run.nothingLeft ? "" : ", reports left in the queue",
                         run.fault.isEmpty() ? "" : ": ", qPrintable(run.fault));
}

} // namespace

// False means only that the floor did not complete; the path's figures are then not printed, as
// there is nothing to compare them with. A missed target still gives true.
bool runPacedBenchmark(ReportPathRig& rig, QLabel& floorLabel, bench::PreparedReports& floorReports) {
    bench::printHeading(bench::format(
        "Report path, paced: %d reports (%d frames) at %d/s for %.1f s, read off "
        "a node that gives one report per read",
        kReports, kFrames, kReportsPerSecond, std::chrono::duration<double>(kInterval * kReports).count()));
    const PathRun path = pathRun(rig, kPathFirstDistance, true);
    bool floorComplete = false;
    const PacedRun bare = floorRun(floorLabel, floorReports, floorComplete);
    if (!floorComplete || !bare.lastFrameShown) {
        bench::printFailure("the floor's reader did not show its last frame");
        return false;
    }
    // Nothing here shows the window again, so the run on screen has to come before this.
    rig.hide();
    const PathRun hidden = pathRun(rig, kHiddenPathFirstDistance, false);

    bench::printRow("window on screen", completeness(path));
    bench::printRow("lab_kms at the end",
                    bench::format("%s (last frame %d)%s", qPrintable(path.lastText),
                                  kPathFirstDistance + kFrames - 1,
                                  path.paced.lastFrameShown ? ", painted" : ", never painted"));
    bench::printRow("whole process CPU, report path",
                    bench::format("%5.1f %% of one core (every thread but the device's stand-in)",
                                  path.paced.processCpuPercent));
    bench::printRow(
        "whole process CPU, floor",
        bench::format("%5.1f %% of one core (UI thread and its reader; the device's stand-in not)",
                      bare.processCpuPercent));
    bench::printRow("UI thread CPU, report path",
                    bench::format("%5.1f %% of one core", path.paced.uiCpuPercent));
    bench::printRow("UI thread CPU, floor", bench::format("%5.1f %% of one core", bare.uiCpuPercent));
    bench::printRow("ratio of whole process CPU",
                    bench::format("%.2fx", path.paced.processCpuPercent / bare.processCpuPercent));
    bench::printRow("frame sent -> lab_kms paint", latencyFigures(path.paced.latencies));
    bench::printRow("floor: frame sent -> label paint", latencyFigures(bare.latencies));
    bench::printRow("window hidden (no paint)", completeness(hidden));
    bench::printRow("whole process CPU, report path, no paint",
                    bench::format("%5.1f %% of one core (UI thread %.1f %%)", hidden.paced.processCpuPercent,
                                  hidden.paced.uiCpuPercent));
    // With no frame shown there is no percentile to take, and 1e9 ms makes the verdict fail.
    const double p99 = path.paced.latencies.milliseconds.empty()
                           ? 1e9
                           : bench::percentile(path.paced.latencies.milliseconds, 99);
    // The hidden run must be complete too, but its CPU figures are only printed and do not count
    // here.
    bench::printVerdict(
        path.complete() && hidden.complete() && path.paced.processCpuPercent <= kCpuTarget &&
            p99 <= kLatencyTarget,
        bench::format("no report lost or reordered, the whole process at most %.0f %% of one core with the "
                      "window on screen, p99 latency at most %.1f ms",
                      kCpuTarget, kLatencyTarget));
    return true;
}
