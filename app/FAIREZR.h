#pragma once

#include "app/link_status_display.h"
#include "app/number_width.h"
#include "app/sheet_listener.h"
#include "app/shell/application.h"
#include "app/shell/dialogs.h"
#include "app/shell/save_dialog.h"
#include "app/ui_FAIREZR.h"
#include "roadbook/zone_journal_format.h"
#include "sensor/counter_decoder.h"
#include "sensor/device_event_hook.h"
#include "sensor/hid_access.h"

#include <optional>
#include <QString>
#include <QWidget>

class ProgramSettings;
class QSessionManager;

// The main window: it binds the controls of its design to the sensor link and the road book.
// Each handler is named after its control and event; the work itself lives in sensor/ and
// roadbook/, the window only reads and sets controls.
class Tfiche_mere final : public QWidget, private Ui::Tfiche_mere {
public:
    Tfiche_mere(Application& application, sensor::HidAccess& hid, Dialogs& dialogs);
    ~Tfiche_mere() override;

    // The window's first state, run once the design is built and before the window is shown.
    void FormCreate();
    void aproposClick(QObject* Sender);
    // Asks before the program ends; overwrites CanClose.
    void quitter_appli(QObject* Sender, bool& CanClose);
    // The hook on the application window; true when it consumed the message.
    bool evenement_usb(sensor::WindowMessage& Message);
    // Capture of the landmark at the current distance.
    void Button1Click(QObject* Sender);
    // Validation of the captured landmark and its comment into the sheet.
    void VALIDERClick(QObject* Sender);
    void corrigerClick(QObject* Sender);
    void enregistrerfichierClick(QObject* Sender);

    // Removes the hook and disconnects the HID layer, so that its threads stop cleanly; once.
    void releaseLink();

    int landmarkCount() const { return landmarkCount_; }

    // From now on `listener` (nothing: none) is told of the sheet's changes; it must outlive
    // the window or be replaced first.
    void setSheetListener(SheetListener* listener) { sheetListener_ = listener; }
    // The controls that hold the sheet, for the listener.
    SheetControls sheetControls() const { return {Memo1, Memo2, Memo3, ed_longueur_zr}; }
    // From now on the save dialog's folder is kept in `settings` from one run to the next;
    // `settings` must outlive the window.
    void rememberBetweenRuns(ProgramSettings& settings);
    // Puts back the texts of a zone that the journal kept, to be corrected and exported again.
    void restoreSheet(const roadbook::SheetTexts& sheet);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void bindHandlers();
#ifndef QT_NO_SESSIONMANAGER
    // The end of the user's session (log-off, shutdown) asks the close question; "&Non" refuses it.
    void sessionEnds(QSessionManager& manager);
#endif
    void showLinkStatus(sensor::LinkStatus status);
    void paintLinkStatus(sensor::LinkStatus status);
    void showLiveDistance(int distance);

    Application& application_;
    sensor::HidAccess& hid_;
    Dialogs& dialogs_;
    SaveDialog SaveDialog1;
    // The export buffer: the ZR file's text, built before the dialog opens.
    QString Memo_copie;
    sensor::CounterDecoder digitRegisters_;
    sensor::DeviceEventHook usbEvents_;
    LinkStatusDisplay linkStatusDisplay_;
    std::optional<ApplicationWindow::HookId> hook_;
    QString landmarkText_;
    int landmarkCount_ = 0;
    // The measured list as the last correction read it, when that correction ended without
    // error; nothing after a failed one and after an export. The export writes only what it
    // corrected.
    std::optional<QString> correctedFrom_;
    // The widths of lab_kms's texts in its font, from the first frame on, and the last one's.
    std::optional<NumberWidth> liveDistanceWidths_;
    int liveDistanceWidth_ = -1;
    SheetListener* sheetListener_ = nullptr;
};
