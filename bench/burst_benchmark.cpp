#include "bench/bench_report.h"
#include "bench/floor_receiver.h"
#include "bench/frame_stream.h"
#include "bench/process_events_until.h"
#include "bench/report_path_benchmarks.h"
#include "bench/report_path_rig.h"
#include "bench/statistics.h"

#include <QLabel>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 33334; // 200 004 reports, whole frames only
constexpr int kReports = kFrames * bench::kBytesPerFrame;
constexpr int kRuns = 5;
constexpr double kRateTarget = 1000000;
constexpr double kRatioTarget = 1.5;
constexpr std::chrono::seconds kDeadline{60};

using Seconds = std::chrono::duration<double>;

// A run counts from elsewhere than the one before, so that the label's last text changes.
int firstDistanceAfter(const QString& shown) {
    return shown == QString::number(kFrames - 1) ? 50000 : 0;
}

} // namespace

bool runBurstBenchmark(ReportPathRig& rig, FloorReceiver& floor, const char* windows) {
    bench::printHeading(
        bench::format("Report path, burst, windows %s: %d reports (%d frames) queued at once, "
                      "then drained by the UI thread; median of %d runs",
                      windows, kReports, kFrames, kRuns));
    std::vector<double> pathSeconds;
    std::vector<double> floorSeconds;
    for (int run = 0; run < kRuns; ++run) {
        const int firstDistance = firstDistanceAfter(rig.liveDistance().text());

        rig.reports().start(bench::frameStream(firstDistance, kFrames), std::chrono::nanoseconds(0));
        if (!rig.reports().waitUntilAllQueued(kDeadline)) {
            bench::printFailure("the reader did not queue every report");
            return false;
        }
        const QString lastDistance = QString::number(firstDistance + kFrames - 1);
        const auto pathStarted = bench::Clock::now();
        const bool drained =
            processEventsUntil([&] { return rig.liveDistance().text() == lastDistance; }, kDeadline);
        const auto pathEnded = bench::Clock::now();
        if (!drained || !rig.nothingPending()) {
            bench::printFailure(bench::format("lab_kms shows \"%s\" instead of %s, or reports are left over",
                                              qPrintable(rig.liveDistance().text()),
                                              qPrintable(lastDistance)));
            return false;
        }
        pathSeconds.push_back(Seconds(pathEnded - pathStarted).count());

        floor.startRun(firstDistance);
        std::thread poster([&floor] {
            for (int event = 0; event < kReports; ++event) {
                floor.post();
            }
        });
        poster.join();
        const auto floorStarted = bench::Clock::now();
        const bool floorDrained = processEventsUntil([&] { return floor.handled() == kReports; }, kDeadline);
        const auto floorEnded = bench::Clock::now();
        if (!floorDrained) {
            bench::printFailure("the floor's events were not all handled");
            return false;
        }
        floorSeconds.push_back(Seconds(floorEnded - floorStarted).count());
    }
    const double pathTime = bench::median(pathSeconds);
    const double floorTime = bench::median(floorSeconds);
    const double rate = kReports / pathTime;
    const double ratio = pathTime / floorTime;
    bench::printRow("report path (SystemHidAccess to lab_kms)",
                    bench::format("%8.1f ms   %9.0f reports/s", pathTime * 1000, rate));
    bench::printRow("floor: bare posted events, label at 6th",
                    bench::format("%8.1f ms   %9.0f events/s", floorTime * 1000, kReports / floorTime));
    bench::printRow("ratio of times", bench::format("%.2fx", ratio));
    bench::printVerdict(rate >= kRateTarget && ratio <= kRatioTarget,
                        bench::format("at least %.0f reports/s and at most %.1fx the floor's time",
                                      kRateTarget, kRatioTarget));
    return true;
}
