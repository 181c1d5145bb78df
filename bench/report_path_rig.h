#pragma once

#include "app/FAIREZR.h"
#include "app/shell/application.h"
#include "bench/prepared_hid_backend.h"
#include "bench/silent_dialogs.h"
#include "sensor/access/system_hid_access.h"

#include <functional>
#include <memory>
#include <string>

class QLabel;

// The report path as the program has it: the real HID access layer (its reader thread on the real
// HidrawDevice, and its report queue) over the prepared sensor, the application object and its
// hidden window, and the real main window, whose hook and decoder set lab_kms. Needs the
// QApplication.
class ReportPathRig {
public:
    explicit ReportPathRig(std::shared_ptr<bench::PreparedReports> reports);

    // Shows the main window, then waits until it is on screen and the layer reads the sensor.
    bool start(std::string& failure);

    // Takes the main window off the screen, or shows it again and waits until it is on it.
    void hide();
    bool show(std::string& failure);

    bench::PreparedReports& reports() { return *reports_; }
    QLabel& liveDistance() { return *liveDistance_; }
    // From now on `beforeEach` runs before each message that the application window handles,
    // ahead of the main window's hook; an empty function ends it.
    void watchMessages(std::function<void()> beforeEach) { beforeEachMessage_ = std::move(beforeEach); }

    // True when no report of the sensor waits in the layer's queue.
    bool nothingPending();

private:
    SilentDialogs dialogs_;
    std::shared_ptr<bench::PreparedReports> reports_;
    sensor::SystemHidAccess hid_;
    Application application_;
    std::function<void()> beforeEachMessage_;
    // Installed before the main window's own hook, so that it is asked first.
    ApplicationWindow::HookId messageWatch_;
    Tfiche_mere window_;
    QLabel* liveDistance_ = nullptr;
};
