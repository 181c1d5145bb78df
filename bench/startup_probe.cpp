// The program started exactly as fairezr starts, with a signal at its main window's first
// paint, for the start-up benchmark.
#include "app/fairezr_program.h"
#include "bench/first_paint_signal.h"
#include "sensor/hidapi/hidapi_access.h"

int main(int argc, char** argv) {
    FirstPaintSignal firstPaint;
    sensor::HidapiAccess hid;
    FairezrProgram program(argc, argv, hid);
    firstPaint.watch(program.mainWindow());
    return program.exec();
}
