#include "app/fairezr_program.h"
#include "sensor/hidapi/hidapi_access.h"

int main(int argc, char** argv) {
    sensor::HidapiAccess hid;
    FairezrProgram program(argc, argv, hid);
    return program.exec();
}
