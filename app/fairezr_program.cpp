#include "app/fairezr_program.h"

#include "app/french_user_interface.h"
#include "roadbook/zr_file_writer.h"

#include <filesystem>
#include <iostream>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

FairezrProgram::FairezrProgram(int& argc, char** argv, sensor::HidAccess& hid)
    : displayStart_(std::filesystem::path(argv[0]).filename().string()), qtApplication_(argc, argv),
      application_(QApplication::applicationFilePath(), dialogs_) {
    displayStart_.started();
    // The desktop entry that starts the program is named after it ("fairezr", "fairezr-sim"), as
    // its window class is on X11; this names it to a Wayland compositor too.
    QGuiApplication::setDesktopFileName(QFileInfo(QApplication::applicationFilePath()).baseName());
    // French must be in place before the first window or box exists.
    setUpFrenchUserInterface(qtApplication_);
    // The program's own folder of local application data: ~/.local/share/fairezr on Linux,
    // %LOCALAPPDATA%\fairezr on Windows.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    zoneJournal_.emplace(dataFolder, dialogs_, application_.title(),
                         [](const QString& line) { std::cerr << line.toStdString() << std::endl; });
    settings_.emplace(dataFolder);
    // A run killed while it exported leaves its temporary file in the folder it exported to; the
    // journal's own are the journal's to remove.
    roadbook::removeZrFilesLeftBehind(settings_->saveFolder());
    fontConfiguration_.wait();
    fiche_mere_.emplace(application_, hid, dialogs_);
    fiche_mere_->rememberBetweenRuns(*settings_);
    dialogs_.ownBoxesBy(*fiche_mere_);
}

int FairezrProgram::exec() {
    fiche_mere_->show();
    // The zone journal starts inside the message loop, as its first task, not before it: its
    // boxes are modal, and an end of the session that closes one must end the program, which
    // QCoreApplication::exit() does only once the loop runs. The window is shown by then, and
    // takes no operator's input before the journal listens to it.
    QMetaObject::invokeMethod(
        &qtApplication_, [this] { startZoneJournal(); }, Qt::QueuedConnection);
    const int exitCode = QApplication::exec();
    fiche_mere_->releaseLink();
    return exitCode;
}

void FairezrProgram::startZoneJournal() {
    if (const std::optional<roadbook::SheetTexts> zone = zoneJournal_->start(*fiche_mere_)) {
        fiche_mere_->restoreSheet(*zone);
    }
    fiche_mere_->setSheetListener(zoneJournal_->keep(fiche_mere_->sheetControls()));
}
