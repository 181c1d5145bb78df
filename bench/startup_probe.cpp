// The program started exactly as fairezr starts, ending once its main window's first paint is
// flushed, for the start-up benchmark.
#include "app/fairezr_program.h"
#include "bench/first_paint_exit.h"
#include "sensor/access/system_hid_access.h"
#include "sensor/access/system_hid_backend.h"

int main(int argc, char** argv) {
    sensor::SystemHidAccess hid(sensor::systemHidBackend());
    FairezrProgram program(argc, argv, hid);
    const FirstPaintExit firstPaint(program.mainWindow());
    return program.exec();
}
