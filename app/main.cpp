/*
 * Settles the command line before anything else: a request that yields an exit status ends here,
 * with no QApplication built. Otherwise the remaining arguments go to Qt and the message loop
 * gives the exit code.
 */
#include "app/fairezr_program.h"
#include "app/shell/command_line.h"
#include "sensor/access/system_hid_access.h"
#include "sensor/access/system_hid_backend.h"

#include <iostream>

int main(int argc, char** argv) {
    const CommandLineProgram fairezr{
        "fairezr",
        "Mesure de road book avec prise de repères pour recalage du trip, avec le capteur de roue USB.",
        {}};
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLineRequest request = readCommandLine(fairezr, arguments);
    if (const std::optional<int> status =
            answerCommandLine(fairezr, request, FAIREZR_VERSION, std::cout, std::cerr)) {
        return *status;
    }
    // Declared before the program, as is the HID access, so that both are destroyed after it: it
    // holds references into them.
    QtCommandLine qt(argv[0], request.qtArguments);
    sensor::SystemHidAccess hid(sensor::systemHidBackend());
    FairezrProgram program(qt.argc(), qt.argv(), hid);
    return program.exec();
}
