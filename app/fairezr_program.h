#pragma once

#include "app/display_start_watch.h"
#include "app/FAIREZR.h"
#include "app/font_configuration_preload.h"
#include "app/qt_dialogs.h"
#include "app/shell/application.h"
#include "app/shell/program_settings.h"
#include "app/zone_journal_session.h"

#include <optional>
#include <QApplication>

namespace sensor {
class HidAccess;
}

// The program from start-up to exit, apart from its entry point, which only chooses the HID
// access layer. Constructing it starts Qt in French (or ends the program, with one line on
// standard error, when no display opens), creates the application object with its hidden
// window, and builds the main window, whose FormCreate runs before it is shown.
class FairezrProgram {
public:
    // `argc` and `argv` must outlive the program, as Qt requires.
    FairezrProgram(int& argc, char** argv, sensor::HidAccess& hid);

    Tfiche_mere& mainWindow() { return *fiche_mere_; }

    // Shows the main window, offers back a zone that the last run left in the zone journal, and
    // runs the message loop until the program is told to end; then releases the link to the
    // sensor. Returns the exit code, 0.
    int exec();

private:
    // The message loop's first task: the zone journal offers back what it holds, and from then
    // on listens to the window.
    void startZoneJournal();

    // First, so that it runs beside Qt's own start-up.
    FontConfigurationPreload fontConfiguration_;
    DisplayStartWatch displayStart_;
    QApplication qtApplication_;
    QtDialogs dialogs_;
    Application application_;
    // Before the window, which the keeper follows and whose dialog writes the settings until
    // it goes.
    std::optional<ZoneJournalSession> zoneJournal_;
    std::optional<ProgramSettings> settings_;
    std::optional<Tfiche_mere> fiche_mere_;
};
