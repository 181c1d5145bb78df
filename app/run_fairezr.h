#pragma once

namespace sensor {
class HidAccess;
}

// Starts the program with the given HID access layer, runs it until the main window closes,
// and returns the exit code (0).
int runFairezr(int argc, char** argv, sensor::HidAccess& hid);
