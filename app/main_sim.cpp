// The program with a simulated wheel sensor in place of the USB one, for trying it and for tests:
//   fairezr-sim                  a car driving at a steady 50 km/h
//   fairezr-sim --script FILE    plays FILE ('-' for standard input) event by event
#include "app/fairezr_program.h"
#include "sensor/simulated/simulated_sensor_arguments.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::unique_ptr<sensor::HidAccess> hid = sensor::simulatedSensorFromArguments(arguments, std::cerr);
    if (!hid) {
        return 2;
    }
    // Qt sees the program's name only: the simulator's own options are not Qt's.
    int qtArgc = 1;
    FairezrProgram program(qtArgc, argv, *hid);
    return program.exec();
}
