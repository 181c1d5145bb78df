#include "app/fairezr_program.h"

#include "app/french_user_interface.h"

#include <iostream>
#include <QStandardPaths>
#include <QTimer>

FairezrProgram::FairezrProgram(int& argc, char** argv, sensor::HidAccess& hid)
    : qtApplication_(argc, argv), application_(QApplication::applicationFilePath(), dialogs_) {
    // French must be in place before the first window or box exists.
    setUpFrenchUserInterface(qtApplication_);
    // The program's own folder of local application data: ~/.local/share/fairezr on Linux,
    // %LOCALAPPDATA%\fairezr on Windows.
    zoneJournal_.emplace(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
                         [](const QString& line) { std::cerr << line.toStdString() << std::endl; });
    fontConfiguration_.wait();
    fiche_mere_.emplace(application_, hid, dialogs_);
}

int FairezrProgram::exec() {
    fiche_mere_->show();
    // After the window's own start-up, which is queued when it is shown.
    QTimer::singleShot(0, &*fiche_mere_,
                       [this] { zoneJournal_->start(*fiche_mere_, dialogs_, application_.title()); });
    const int exitCode = QApplication::exec();
    fiche_mere_->releaseLink();
    return exitCode;
}
