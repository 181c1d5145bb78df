// The program with a simulated wheel sensor in place of the USB one, for trying it and for tests:
//   fairezr-sim                  a car driving at a steady 50 km/h
//   fairezr-sim --script FILE    plays FILE ('-' for standard input) event by event
#include "app/fairezr_program.h"
#include "app/shell/command_line.h"
#include "sensor/simulated/simulated_sensor_arguments.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const CommandLineProgram simulator{
        "fairezr-sim",
        "FAIREZR avec un capteur de roue simulé à la place du capteur USB : sans option, une voiture "
        "roulant à 50 km/h.",
        {{"--script", "FICHIER",
          "joue les événements du capteur écrits dans FICHIER, ou lus sur l'entrée standard pour « - »"}}};
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLineRequest request = readCommandLine(simulator, arguments);
    if (const std::optional<int> status =
            answerCommandLine(simulator, request, FAIREZR_VERSION, std::cout, std::cerr)) {
        return *status;
    }
    const std::unique_ptr<sensor::HidAccess> hid =
        sensor::simulatedSensorFromArguments(request.ownArguments, std::cerr);
    if (!hid) {
        return 2;
    }
    QtCommandLine qt(argv[0], request.qtArguments);
    FairezrProgram program(qt.argc(), qt.argv(), *hid);
    program.mainWindow().setWindowTitle(program.mainWindow().windowTitle() + QStringLiteral(" - SIMULATEUR"));
    return program.exec();
}
