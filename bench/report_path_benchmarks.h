#pragma once

class QLabel;
class ReportPathRig;

namespace bench {
class PreparedReports;
}

// The report path's two benchmarks, each against its floor in the same run. The floors show
// the distance on `floorLabel`, in a window of its own that repaints as the main window does.
// Each prints its block; false when it could not measure.

// Reports queued at once, then drained by the UI thread, up to the paint of the last frame (or,
// windows hidden, its text), against the same bytes decoded on the UI thread and the label set
// at every frame.
bool runBurstBenchmark(ReportPathRig& rig, QLabel& floorLabel, bool onScreen);

// Reports arriving at the sensor link's top rate for ten seconds, with the window on screen,
// against a floor that reads its own prepared sensor, `floorReports`, at the same pace.
bool runPacedBenchmark(ReportPathRig& rig, QLabel& floorLabel, bench::PreparedReports& floorReports);
