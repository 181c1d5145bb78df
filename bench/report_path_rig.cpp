/*
 * Sets up the program's main window and HID layer over a prepared sensor and brings them to a
 * state where measuring can begin. start() comes first; hide() and show() then switch the window
 * between runs. The waits process Qt events themselves, so the calls belong on the UI thread.
 */
#include "bench/report_path_rig.h"

#include "bench/process_events_until.h"
#include "sensor/hid_access.h"

#include <array>
#include <iostream>
#include <QApplication>
#include <QLabel>
#include <QWindow>

namespace {

constexpr std::chrono::seconds kStartDeadline{20};

} // namespace

ReportPathRig::ReportPathRig(std::shared_ptr<bench::PreparedReports> reports)
    : reports_(std::move(reports)), hid_(std::make_unique<bench::PreparedHidBackend>(reports_), std::cerr),
      application_(QApplication::applicationFilePath(), dialogs_),
      messageWatch_(application_.window().hookMainWindow([this](sensor::WindowMessage&) {
          if (beforeEachMessage_) {
              beforeEachMessage_();
          }
          // False leaves the message to the main window's own hook.
          return false;
      })),
      window_(application_, hid_, dialogs_),
      liveDistance_(window_.findChild<QLabel*>(QStringLiteral("lab_kms"))) {}

bool ReportPathRig::start(std::string& failure) {
    // Checked before anything else because liveDistance() dereferences the pointer.
    if (liveDistance_ == nullptr) {
        failure = "the main window has no lab_kms";
        return false;
    }
    if (!show(failure)) {
        return false;
    }
    if (!processEventsUntil([this] { return reports_->reading(); }, kStartDeadline)) {
        failure = "the access layer did not start reading the prepared sensor";
        return false;
    }
    return true;
}

void ReportPathRig::hide() {
    window_.hide();
    QCoreApplication::processEvents();
}

bool ReportPathRig::show(std::string& failure) {
    window_.show();
    // windowHandle() is null until the native window exists, hence the test before isExposed().
    if (!processEventsUntil([this] { return window_.windowHandle() && window_.windowHandle()->isExposed(); },
                            kStartDeadline)) {
        failure = "the main window did not come on screen";
        return false;
    }
    // The first paints and the window's placing settle before anything is measured.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The result is ignored: the condition comes true by itself after 300 ms, far inside the 20 s
    // deadline.
    processEventsUntil([settled] { return std::chrono::steady_clock::now() > settled; }, kStartDeadline);
    return true;
}

bool ReportPathRig::nothingPending() {
    std::array<std::uint8_t, sensor::kMaxInputReportSize> report{};
    // Asks by reading: a report that was waiting ends up in this local buffer and is dropped.
    return !hid_.Read(hid_.GetHandle(sensor::kSensorVendorId, sensor::kSensorProductId), report);
}
