#include "fairezr_program.h"

#include "french_user_interface.h"

FairezrProgram::FairezrProgram(int& argc, char** argv, sensor::HidAccess& hid)
    : qtApplication_(argc, argv), application_(QApplication::applicationFilePath(), dialogs_) {
    // French must be in place before the first window or box exists.
    setUpFrenchUserInterface(qtApplication_);
    fiche_mere_.emplace(application_, hid, dialogs_);
}

int FairezrProgram::exec() {
    fiche_mere_->show();
    const int exitCode = QApplication::exec();
    fiche_mere_->releaseLink();
    return exitCode;
}
