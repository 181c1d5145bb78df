#include "app/fairezr_program.h"
#include "sensor/access/system_hid_access.h"
#include "sensor/access/system_hid_backend.h"

int main(int argc, char** argv) {
    sensor::SystemHidAccess hid(sensor::systemHidBackend());
    FairezrProgram program(argc, argv, hid);
    return program.exec();
}
