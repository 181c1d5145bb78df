#pragma once

class FloorReceiver;
class QLabel;
class ReportPathRig;

// The report path's two benchmarks, each against bare posted events (the floor) in the same
// run. Each prints its block; false when it could not measure.

// Reports queued at once, then drained by the UI thread; `windows` says how the main window
// and the floor's window are, for the heading: on screen or hidden.
bool runBurstBenchmark(ReportPathRig& rig, FloorReceiver& floor, const char* windows);

// Reports arriving at the sensor link's top rate for ten seconds, with the window on screen.
bool runPacedBenchmark(ReportPathRig& rig, FloorReceiver& floor, QLabel& floorLabel);
