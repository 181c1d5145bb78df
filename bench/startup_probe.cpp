// The program started exactly as fairezr starts, with a signal at its main window's first
// paint, for the start-up benchmark.
#include "app/fairezr_program.h"
#include "bench/first_paint_signal.h"
#include "sensor/access/system_hid_access.h"
#include "sensor/access/system_hid_backend.h"

int main(int argc, char** argv) {
    FirstPaintSignal firstPaint;
    sensor::SystemHidAccess hid(sensor::systemHidBackend());
    FairezrProgram program(argc, argv, hid);
    firstPaint.watch(program.mainWindow());
    return program.exec();
}
