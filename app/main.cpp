#include "hidapi_access.h"
#include "run_fairezr.h"

int main(int argc, char** argv) {
    sensor::HidapiAccess hid;
    return runFairezr(argc, argv, hid);
}
