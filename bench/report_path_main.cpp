// The report path benchmarks, burst and paced, in one Qt application on the display at hand.
#include "app/french_user_interface.h"
#include "app/repaint_rate_limiter.h"
#include "bench/bench_report.h"
#include "bench/quiet_size_hints.h"
#include "bench/report_path_benchmarks.h"
#include "bench/report_path_rig.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    dropSizeHintWarnings();
    QApplication qtApplication(argc, argv);
    setUpFrenchUserInterface(qtApplication);
    std::string failure;
    const std::shared_ptr<bench::PreparedReports> sensor = bench::PreparedReports::create(failure);
    const std::shared_ptr<bench::PreparedReports> floorSensor =
        sensor ? bench::PreparedReports::create(failure) : nullptr;
    if (!floorSensor) {
        bench::printHeading("Report path");
        bench::printFailure(failure);
        return 1;
    }
    ReportPathRig rig(sensor);

    // The floors' label: in a window of its own, clear of the main window, in lab_kms's font.
    // Like the main window, its window repaints at most at the program's rate, and the label
    // has a fixed size, so that a new text asks for no layout: both sides paint alike.
    QWidget floorWindow;
    QLabel floorLabel(QStringLiteral("0"), &floorWindow);
    floorLabel.setFont(rig.liveDistance().font());
    floorLabel.setFixedSize(120, 30);
    floorWindow.setGeometry(0, 0, 140, 40);
    new RepaintRateLimiter(&floorWindow, kWindowRepaintIntervalMilliseconds);
    floorWindow.show();

    if (!rig.start(failure)) {
        bench::printHeading("Report path");
        bench::printFailure(failure);
        return 1;
    }
    // Hidden, the labels post no layout request and ask for no paint: the path's own cost.
    rig.hide();
    floorWindow.hide();
    const bool hiddenRan = runBurstBenchmark(rig, floorLabel, false);
    floorWindow.show();
    if (!rig.show(failure)) {
        bench::printHeading("Report path");
        bench::printFailure(failure);
        return 1;
    }
    const bool shownRan = runBurstBenchmark(rig, floorLabel, true);
    const bool pacedRan = runPacedBenchmark(rig, floorLabel, *floorSensor);
    return hiddenRan && shownRan && pacedRan ? 0 : 1;
}
