/*
 * Builds Qt's application object, the dialogs, the application and the main window in that order,
 * then runs the event loop.
 */
#include "run_fairezr.h"

#include "application.h"
#include "FAIREZR.h"
#include "french_user_interface.h"
#include "qt_dialogs.h"

#include <QApplication>

int runFairezr(int argc, char** argv, sensor::HidAccess& hid) {
    QApplication qtApplication(argc, argv);
    setUpFrenchUserInterface(qtApplication);

    QtDialogs dialogs;
    Application application(QApplication::applicationFilePath(), dialogs);

    // Declared last, so destroyed first, before the objects it was given.
    Tfiche_mere fiche_mere(application, hid, dialogs);
    fiche_mere.show();
    const int exitCode = QApplication::exec();

    fiche_mere.releaseLink();
    return exitCode;
}
