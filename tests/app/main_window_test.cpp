/*
 * Drives the real main window on fake HID and dialog layers and checks what its controls show,
 * what the fakes were asked and what bytes an export leaves on disk. init() builds the fakes, the
 * application and the window in that order, and cleanup() takes them down in reverse, because the
 * window is built on references to the others. A distance goes into the fake HID layer, comes
 * through the application's message queue to the live label, and from there follows the operator's
 * steps of capture, validation, correction and export. Answers for dialogs are put in the fake
 * before the click that asks for them, and the messages shown are read back from it afterwards.
 * Slots ending in _data supply the rows for the test of the same name.
 */
#include "app/FAIREZR.h"
#include "app/french_user_interface.h"
#include "tests/app/fake_dialogs.h"
#include "tests/app/fake_hid_access.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using HidEvents = QList<QPair<int, int>>; // event code, device

namespace {

// These handles come back in the fake's call log: opening the sensor is logged as
// SetReadNotify(11,1). The second device shares the vendor number, so a test that uses it shows
// that events are told apart by more than the vendor.
constexpr sensor::DeviceHandle kSensor = 11;
constexpr sensor::DeviceHandle kOtherDevice = 12;

// The exact shade matters: Qt::green is (0, 255, 0) and would not compare equal to kGreen.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

} // namespace

// Qt Test runs the private slots as tests, so the helpers stay in the plain private section, where
// they are not taken for tests.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Declared so that the window comes last: members are destroyed in reverse order, so even
    // without cleanup() the window would go before the objects it refers to.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<FakeHidAccess> hid_;
    std::unique_ptr<Application> application_;
    std::unique_ptr<Tfiche_mere> window_;

    // The search goes through all descendants and matches both object name and type, so a control
    // that changes its class is no longer found under its old one.
    template <typename T> T* control(const char* name) {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        if (!found) {
            // Callers use the pointer without a check, so a missing name ends the whole test
            // program here, with the name in the output, instead of crashing on a null pointer
            // later.
            qFatal("no control %s", name);
        }
        return found;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }
    QPlainTextEdit* memo(const char* name) { return control<QPlainTextEdit>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }

    // A disabled button ignores the click without any error. A test must therefore have opened the
    // button through the window's own steps, or have enabled it by hand, before it relies on the
    // effect.
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Pastes `text` into the field as the operator would, from the clipboard with Ctrl+V.
    static void paste(QLineEdit* field, const QString& text) {
        // Replaces whatever the clipboard held. The text goes through the field's own paste
        // handling, which setText() would not exercise.
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    // The message has taken effect when this returns: the link tests read the label straight
    // afterwards without handling the queue, unlike sendFrame().
    sensor::WindowMessage hidEvent(std::uint32_t code, sensor::DeviceHandle device) {
        return application_->window().sendMessage(sensor::kHidEventMessage, code, device);
    }

    // Sends a counter frame for `distance` through the whole report path.
    void sendFrame(int distance) {
        hid_->sendFrame(kSensor, static_cast<std::uint32_t>(distance));
        // Reports wait in the application's queue until this call, so without it the labels would
        // still show the state before the frame.
        application_->window().handleQueuedMessages();
    }

    // Leaves the sheet one landmark longer, the comment field closed again and the correction
    // button open. Several tests count on that last effect when they click "corriger" next.
    void captureAndValidate(int distance, const QString& comment) {
        sendFrame(distance);
        click("Button1");
        edit("commentaire")->setText(comment);
        click("VALIDER");
    }

    // Corrects the sheet to `trueLength` and exports it: the bytes of the ZR file written.
    QByteArray correctAndExport(const QString& trueLength) {
        // The folder and the file in it are removed on return, so the bytes have to be read inside
        // this function. The caller must have validated a landmark first, or the correction button
        // is closed and its click does nothing.
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("zone.txt"));
        edit("ed_longueur_zr")->setText(trueLength);
        click("corriger");
        // The answer must be in place before the export click, since the click is what asks for
        // the file name.
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");
        QFile written(fileName);
        // When the export wrote nothing, the placeholder makes the caller's comparison fail with a
        // readable text instead of an empty array.
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(no file)");
    }

    QColor squareColour() { return control<QFrame>("Panel1")->palette().color(QPalette::Window); }
    QColor commentBackground() {
        // The colour group is named because the field is disabled between captures, and a widget's
        // palette() then answers from the Disabled group. Naming Active gives one answer for the
        // open and the closed field.
        return edit("commentaire")->palette().color(QPalette::Active, QPalette::Base);
    }

private slots:
    // Runs once, after QTEST_MAIN has made the application object and before the first init(), so
    // every window is built with the French interface already set up.
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // sheet, the dialogs or the HID calls left by another.
    void init() {
        dialogs_ = std::make_unique<FakeDialogs>();
        hid_ = std::make_unique<FakeHidAccess>();
        // The two devices differ only in the second number, 0 for the sensor and 1 for the other.
        hid_->devices[kSensor] = {0x04D8, 0x0000, {}};
        hid_->devices[kOtherDevice] = {0x04D8, 0x0001, {}};
        application_ = std::make_unique<Application>(QStringLiteral("/usr/bin/fairezr"), *dialogs_);
        // Built last because it takes references to the other three, and because its constructor
        // already calls Connect on the HID layer.
        window_ = std::make_unique<Tfiche_mere>(*application_, *hid_, *dialogs_);
    }

    void cleanup() {
        // The window goes first, while everything it refers to is still alive; the dialogs go last
        // because the application was built on them too.
        window_.reset();
        application_.reset();
        hid_.reset();
        dialogs_.reset();
    }

    void startsInItsFirstState() {
        // This first text has no exclamation mark, while the text after an unplug event has one.
        // The link tests use that difference to tell an untouched label from one that an event has
        // set.
        QCOMPARE(label("port_connect")->text(), QStringLiteral("Interface USB déconnectée"));
        QCOMPARE(squareColour(), kRed);
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("....."));
        // The five zeros are the starting text, not a formatted distance: a frame of 0 shows a
        // single "0".
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("00000"));
        QVERIFY(!edit("commentaire")->isEnabled());
        QCOMPARE(commentBackground(), QApplication::palette().color(QPalette::Midlight));
        for (const char* closed : {"VALIDER", "corriger", "enregistrerfichier"}) {
            QVERIFY2(!button(closed)->isEnabled(), closed);
        }
        QVERIFY(!edit("ed_longueur_zr")->isEnabled());
        QVERIFY(button("Button1")->isEnabled());
        QVERIFY(button("apropos")->isEnabled());
        QVERIFY(control<QCheckBox>("CheckBox1")->isChecked());
        // The fake records its calls, so this proves that construction connects once and opens no
        // device yet.
        QCOMPARE(hid_->calls, QStringList{QStringLiteral("Connect")});
        // The HID layer must be given the application's message window, since the helpers deliver
        // hidden events and queued frames there.
        QCOMPARE(hid_->target, &application_->window());
        QCOMPARE(window_->windowTitle(),
                 QStringLiteral("MESURE de ROAD BOOK AVEC PRISE de REPERES pour RECALAGE du TRIP"));
    }

    // An event the layer reports while connecting shows over the first link status.
    void hookIsInstalledBeforeConnect() {
        // The window from init() must go first, so that the one built below is the only one
        // attached to the application when the event arrives.
        window_.reset();
        hid_->calls.clear();
        struct ReportingHid : FakeHidAccess {
            Application* application = nullptr;
            // Runs inside the window's constructor. The base call records the target first, then
            // the plug event is sent at once, before the constructor has gone on. The label ends
            // as connected only if the window already listens for events and has already written
            // its first status; writing that status after Connect would cover the event's text.
            void Connect(sensor::MessageTarget* window) override {
                FakeHidAccess::Connect(window);
                application->window().sendMessage(sensor::kHidEventMessage, sensor::kDevicePlugged, kSensor);
            }
        } reporting;
        reporting.devices = hid_->devices;
        // Must be set before the window is built, because Connect uses the pointer during
        // construction.
        reporting.application = application_.get();
        // Declared after the reporting layer, so it is destroyed before it at the end of the test.
        Tfiche_mere window(*application_, reporting, *dialogs_);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("port_connect"))->text(),
                 QStringLiteral("Interface USB connectée !"));
    }

    // The icon compiled into the program is the package's 32 px picture, pixel for pixel.
    void windowIconIsThePackagesPicture() {
        // Both pictures are converted to the same 32-bit format, so that pixel values can be
        // compared as plain numbers whatever format each was loaded in.
        const QImage shown =
            window_->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        // FAIREZR_ICON_PNG has to expand to a string literal, since QStringLiteral accepts nothing
        // else. If the file cannot be loaded the image is null, and the size check below fails
        // before any pixel is read.
        const QImage packaged =
            QImage(QStringLiteral(FAIREZR_ICON_PNG)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(32, 32));
        QCOMPARE(packaged.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // For a transparent pixel the expected value is the shown pixel with its alpha
                // cleared, so the comparison holds exactly when the shown alpha is 0: 0x00123456
                // passes, while 0xFF123456 is compared with 0x00123456 and fails.
                const QRgb expected = packaged.pixel(x, y);
                // A transparent pixel has no colour to compare.
                QCOMPARE(shown.pixel(x, y),
                         qAlpha(expected) == 0 ? shown.pixel(x, y) & 0x00FFFFFF : expected);
            }
        }
    }

    // Positions are relative to the control's parent, so moving a control into another container
    // changes what is compared here even if it stays put on the screen.
    void designPlacesTheControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Button1") << "Button1" << QRect(8, 56, 393, 49);
        QTest::newRow("commentaire") << "commentaire" << QRect(8, 192, 393, 37);
        QTest::newRow("VALIDER") << "VALIDER" << QRect(8, 240, 161, 57);
        QTest::newRow("Memo1") << "Memo1" << QRect(408, 56, 89, 481);
        QTest::newRow("Memo2") << "Memo2" << QRect(504, 56, 313, 481);
        QTest::newRow("Memo3") << "Memo3" << QRect(824, 56, 89, 481);
        QTest::newRow("ed_longueur_zr") << "ed_longueur_zr" << QRect(312, 312, 89, 32);
        QTest::newRow("corriger") << "corriger" << QRect(64, 352, 281, 33);
        QTest::newRow("enregistrerfichier") << "enregistrerfichier" << QRect(64, 392, 281, 33);
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(160, 440, 209, 25);
        QTest::newRow("Panel1") << "Panel1" << QRect(80, 440, 25, 25);
        QTest::newRow("apropos") << "apropos" << QRect(16, 504, 89, 25);
    }

    void designPlacesTheControls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // Looked up as a plain QWidget because the rows mix several classes. A missing control
        // fails its own row here, where control() would end the whole run.
        QWidget* widget = window_->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
    }

    // Tab and Shift+Tab walk the whole cycle, as the operator presses them, and stop at no
    // control that is closed or has nothing to show.
    void tabCycleFollowsTheDesign_data() {
        QTest::addColumn<bool>("allEnabled");
        QTest::addColumn<QStringList>("cycle");
        // The operator's order, not the order on the screen: the export button comes before the
        // corrected list, although it is used after the correction.
        const QStringList designed{"apropos",
                                   "Memo1",
                                   "Memo2",
                                   "Button1",
                                   "commentaire",
                                   "VALIDER",
                                   "enregistrerfichier",
                                   "Memo3",
                                   "ed_longueur_zr",
                                   "corriger",
                                   "CheckBox1"};
        QTest::newRow("every control enabled, as designed") << true << designed;
        // The closed ones are commentaire, VALIDER, enregistrerfichier, ed_longueur_zr and
        // corriger, which leaves six of the eleven stops.
        QTest::newRow("first state, five controls closed")
            << false << QStringList{"apropos", "Memo1", "Memo2", "Button1", "Memo3", "CheckBox1"};
    }

    void tabCycleFollowsTheDesign() {
        QFETCH(bool, allEnabled);
        QFETCH(QStringList, cycle);
        window_->show();
        // There is no focus widget until the window is active, so reading the focus earlier would
        // give "(none)".
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        if (allEnabled) {
            // Enabled by hand, since no step of normal use is needed to test the order itself.
            for (QWidget* widget : window_->findChildren<QWidget*>()) {
                widget->setEnabled(true);
            }
        }
        const auto focused = [] {
            const QWidget* widget = QApplication::focusWidget();
            return widget ? widget->objectName() : QStringLiteral("(none)");
        };
        // The walk is compared from this starting point, so a different first focus would shift
        // both lists below.
        QCOMPARE(focused(), QStringLiteral("apropos"));
        QStringList forward;
        QStringList backward;
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            // Keys go to the window and not to a widget, so that Qt hands them to whatever has the
            // focus. A QPlainTextEdit takes Tab as text by default, so the walk gets past the
            // three memos only if they pass the key on.
            QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
            forward << focused();
        }
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            QTest::keyClick(window_->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
            backward << focused();
        }
        // As many presses as stops end where they began. For a cycle A, B, C starting on A, Tab
        // gives B, C, A, and Shift+Tab then gives C, B, A, which is the cycle read backwards.
        QCOMPARE(forward, cycle.mid(1) + cycle.mid(0, 1));
        QCOMPARE(backward, QStringList(cycle.rbegin(), cycle.rend()));
    }

    // Enter on a focused push button clicks it, as Space does; on any other control it clicks
    // nothing, since no button is the window's default.
    void enterClicksTheFocusedPushButtonOnly_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("clicked");
        const QString none = QStringLiteral("(none)");
        // Return and the keypad's Enter are two different key codes in Qt, so each button gets a
        // row for both.
        for (const char* pushButton : {"apropos", "Button1", "VALIDER", "corriger", "enregistrerfichier"}) {
            QTest::addRow("Enter on %s", pushButton) << pushButton << int(Qt::Key_Return) << pushButton;
            QTest::addRow("keypad Enter on %s", pushButton) << pushButton << int(Qt::Key_Enter) << pushButton;
        }
        QTest::newRow("Space on VALIDER") << "VALIDER" << int(Qt::Key_Space) << "VALIDER";
        QTest::newRow("Enter in commentaire") << "commentaire" << int(Qt::Key_Return) << none;
        QTest::newRow("Enter in ed_longueur_zr") << "ed_longueur_zr" << int(Qt::Key_Return) << none;
        QTest::newRow("Enter on CheckBox1") << "CheckBox1" << int(Qt::Key_Return) << none;
        QTest::newRow("Enter in Memo2") << "Memo2" << int(Qt::Key_Return) << none;
    }

    void enterClicksTheFocusedPushButtonOnly() {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(QString, clicked);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // A disabled control can take neither focus nor keys, so the closed ones are opened before
        // the row picks its control.
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            widget->setEnabled(true);
        }
        QStringList clicks;
        // Every push button is watched, not just the focused one, so a click that lands on another
        // button shows up in the list too.
        for (QPushButton* pushButton : window_->findChildren<QPushButton*>()) {
            connect(pushButton, &QAbstractButton::clicked, this,
                    [&clicks, pushButton] { clicks << pushButton->objectName(); });
        }
        window_->findChild<QWidget*>(focused)->setFocus();
        // Makes sure the focus really moved; otherwise the rows that expect no click could pass
        // for the wrong reason.
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QTest::keyClick(window_->windowHandle(), Qt::Key(key));
        // A single entry is expected, so a key that clicked the button twice would fail as well.
        QCOMPARE(clicks, clicked == QLatin1String("(none)") ? QStringList() : QStringList{clicked});
    }

    void smallWindowScrollsOverTheControls() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        auto* scrolling = control<QScrollArea>("scrolling");
        // The size includes the window frame, which may settle some time after the window is
        // exposed, hence the repeated comparison. At this size no scroll bar is needed.
        QTRY_COMPARE(window_->frameGeometry().size(), QSize(978, 581));
        QVERIFY(!scrolling->horizontalScrollBar()->isVisible());
        QVERIFY(!scrolling->verticalScrollBar()->isVisible());
        // Smaller than the area the controls cover: Memo3 alone reaches to 824 + 89 = 913 across
        // and 56 + 481 = 537 down, so both bars must appear.
        window_->resize(500, 300);
        // The bars follow once the resize has been processed, so the first check is repeated until
        // it holds; the second bar can then be checked directly.
        QTRY_VERIFY(scrolling->horizontalScrollBar()->isVisible());
        QVERIFY(scrolling->verticalScrollBar()->isVisible());
        // The controls keep their places and sizes.
        QCOMPARE(memo("Memo3")->geometry(), QRect(824, 56, 89, 481));
    }

    void onlyThreeControlsShowAHint() {
        const QString shown[] = {QStringLiteral("Button1"), QStringLiteral("commentaire"),
                                 QStringLiteral("enregistrerfichier")};
        // The list includes inner widgets such as scroll bars and viewports, so a hint set on a
        // container or added to a new control fails here.
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            const bool hinted =
                std::find(std::begin(shown), std::end(shown), widget->objectName()) != std::end(shown);
            QCOMPARE(!widget->toolTip().isEmpty(), hinted);
            if (hinted) {
                QCOMPARE(widget->toolTipDuration(), 2500);
            }
        }
        // In milliseconds, as is the duration above. The delay belongs to the application's style
        // and not to a widget, so it is checked once after the loop.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    }

    void commentTakesAtMostTwentyCharacters() {
        // The field starts closed and would take no keys, so a capture has to open it first.
        click("Button1");
        // "BORNE INCENDIE ROUGE" is 5 + 1 + 8 + 1 + 5 = 20 characters, so the space and the X
        // after it are refused.
        QTest::keyClicks(edit("commentaire"), QStringLiteral("BORNE INCENDIE ROUGE X"));
        QCOMPARE(edit("commentaire")->text(), QStringLiteral("BORNE INCENDIE ROUGE"));
    }

    void aboutBoxChangesNothing() {
        click("apropos");
        // The whole list is compared, so a second box or one of another kind would fail too.
        QCOMPARE(dialogs_->shown,
                 (QList<FakeDialogs::Shown>{{QStringLiteral("message"), QStringLiteral("fairezr"),
                                             QStringLiteral("Logiciel de mesure de ROAD BOOK")}}));
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("....."));
    }

    void closeQuestionDecides_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Oui closes") << true;
        QTest::newRow("Non keeps the window open") << false;
    }

    void closeQuestionDecides() {
        QFETCH(bool, answer);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Unsaved text on the sheet, to show that neither answer alters it.
        memo("Memo1")->setPlainText(QStringLiteral("00412\n"));
        dialogs_->quitAnswers = {answer};
        // close() returns whether the window accepted the request, so it must give the operator's
        // answer back, and the window's visibility must agree with it.
        QCOMPARE(window_->close(), answer);
        QCOMPARE(window_->isVisible(), !answer);
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown.front().kind, QStringLiteral("question"));
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n"));
    }

    void linkStatusFollowsTheSensor_data() {
        QTest::addColumn<HidEvents>("events");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Code 1 reports a device plugged in and code 2 a device unplugged.
        QTest::newRow("sensor plugged")
            << HidEvents{{1, kSensor}} << QStringLiteral("Interface USB connectée !") << kGreen;
        QTest::newRow("sensor unplugged")
            << HidEvents{{1, kSensor}, {2, kSensor}} << QStringLiteral("Interface USB déconnectée !") << kRed;
        QTest::newRow("unplugged right after start")
            << HidEvents{{2, kSensor}} << QStringLiteral("Interface USB déconnectée !") << kRed;
        // The text without an exclamation mark is the one set at the start, so this row shows that
        // the event left the label alone.
        QTest::newRow("another device plugged")
            << HidEvents{{1, kOtherDevice}} << QStringLiteral("Interface USB déconnectée") << kRed;
        // The sensor is plugged in first, so that an unplug wrongly taken for the sensor's would
        // turn the square red and be seen.
        QTest::newRow("another device unplugged") << HidEvents{{1, kSensor}, {2, kOtherDevice}}
                                                  << QStringLiteral("Interface USB connectée !") << kGreen;
    }

    void linkStatusFollowsTheSensor() {
        // HidEvents is an alias because the comma in QPair<int, int> would split this macro's
        // arguments.
        QFETCH(HidEvents, events);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        for (const auto& [code, device] : events) {
            hidEvent(static_cast<std::uint32_t>(code), static_cast<sensor::DeviceHandle>(device));
        }
        QCOMPARE(label("port_connect")->text(), text);
        QCOMPARE(squareColour(), colour);
    }

    void listChangeOpensTheSensor() {
        hidEvent(sensor::kDeviceListChanged, 0);
        // The Connect made at construction is skipped. The window then asks for the device by its
        // numbers, 1240 being 0x04D8, gets handle 11 and switches its read notification on; the
        // other device is not opened.
        QCOMPARE(hid_->calls.mid(1),
                 (QStringList{QStringLiteral("GetHandle(1240,0)"), QStringLiteral("SetReadNotify(11,1)")}));
    }

    void liveDistanceShowsEachFrame() {
        sendFrame(1234);
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("1234"));
        // A distance of 0 is shown like any other, as "0" without padding, and replaces the value
        // before it.
        sendFrame(0);
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("0"));
        // The reports carry the other device's handle, so the label must keep the sensor's last
        // value even after the queue has been handled.
        hid_->sendReport(kOtherDevice, 0x05);
        hid_->sendReport(kOtherDevice, 0xF0);
        application_->window().handleQueuedMessages();
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("0"));
    }

    void captureOpensTheComment() {
        sendFrame(412);
        click("Button1");
        // A captured landmark is padded to five digits, 412 becoming 00412, while the live
        // distance is shown unpadded.
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("00412"));
        QVERIFY(edit("commentaire")->isEnabled());
        QCOMPARE(commentBackground(), QApplication::palette().color(QPalette::Base));
        QVERIFY(button("VALIDER")->isEnabled());
        QVERIFY(edit("ed_longueur_zr")->isEnabled());
        // The true length can be typed from the capture on, but the correction stays closed until
        // a landmark has been validated.
        QVERIFY(!button("corriger")->isEnabled());
    }

    void captureWithoutSensorTakesZero() {
        // With no frame received the distance counts as 0, and the capture is still accepted.
        click("Button1");
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("00000"));
    }

    void validationAppendsToBothListsAndCloses() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        // An empty comment still adds its line break, so that the second line of Memo2 belongs to
        // the second distance in Memo1.
        captureAndValidate(1375, QString());
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n01375\n"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n\n"));
        QCOMPARE(edit("commentaire")->text(), QString());
        QVERIFY(!edit("commentaire")->isEnabled());
        QCOMPARE(commentBackground(), QApplication::palette().color(QPalette::Midlight));
        QVERIFY(!button("VALIDER")->isEnabled());
        QVERIFY(button("corriger")->isEnabled());
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("....."));
        // Validation resets the captured landmark but not the live distance, which keeps the last
        // frame's value.
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("1375"));
    }

    void secondCaptureReplacesTheFirstAndKeepsTheComment() {
        sendFrame(412);
        click("Button1");
        edit("commentaire")->setText(QStringLiteral("POTEAU"));
        sendFrame(500);
        // Captures again before validating: 500 takes the place of the pending 412, which
        // therefore never reaches the list, while the comment already typed stays in its field.
        click("Button1");
        QCOMPARE(edit("commentaire")->text(), QStringLiteral("POTEAU"));
        click("VALIDER");
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00500\n"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n"));
    }

    // A box edited by hand so that it no longer ends with a line break: the new text starts a
    // line of its own, and an empty comment adds no line there.
    void validationAfterEditingByHand() {
        // Neither text ends with a line break, so a validation has to insert one before its own
        // text, and then adds none after it.
        memo("Memo1")->setPlainText(QStringLiteral("00100"));
        memo("Memo2")->setPlainText(QStringLiteral("PONT"));
        captureAndValidate(200, QString());
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00100\n00200"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("PONT\n"));
        // The two boxes now differ. Memo1 still ends in the middle of a line, so 00300 gets a
        // break before it and none after. Memo2 ended with the break left by the empty comment, so
        // CROIX starts on that open line and gets a break after it.
        captureAndValidate(300, QStringLiteral("CROIX"));
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00100\n00200\n00300"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("PONT\nCROIX\n"));
    }

    // A control that a handler disables hands the focus to no other control. Qt would move it on
    // to the next tab stop, where a key meant for the disabled control types into Memo3 or,
    // once a correction has opened the export, opens the save dialog.
    void disabledControlLeavesNoFocus() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // Keys are sent to the window, so that Qt decides which control gets them. Sent to a
        // widget directly they would bypass the focus being tested.
        QWindow* window = window_->windowHandle();
        sendFrame(412);
        click("Button1");
        QTest::keyClicks(edit("commentaire"), QStringLiteral("POTEAU"));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button("VALIDER"));
        // Space clicks VALIDER, whose handler then disables both VALIDER and the comment field
        // while VALIDER has the focus.
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n"));
        QCOMPARE(QApplication::focusWidget(), nullptr);
        // With no focus widget the key is dropped; Memo3 is the next open tab stop at this point
        // and would show the letter.
        QTest::keyClick(window, Qt::Key_X);
        QCOMPARE(memo("Memo3")->toPlainText(), QString());
        // Tab then starts the cycle again from its first control.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button("apropos"));

        edit("ed_longueur_zr")->setText(QStringLiteral("400"));
        // The correction opens the export button, which directly follows VALIDER in the tab order.
        // The second half repeats the validation with that neighbour open.
        click("corriger");
        QVERIFY(button("enregistrerfichier")->isEnabled());
        sendFrame(500);
        click("Button1");
        click("VALIDER");
        QCOMPARE(QApplication::focusWidget(), nullptr);
        // Had the focus moved on to the export button, this key would have clicked it.
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>{});
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n00500\n"));
    }

    // Each landmark is scaled by the true length over the last measured distance, and the fraction
    // is dropped, not rounded. In the typical zone 2100 / 2000 = 1.05, so 412 gives 432.6 and is
    // written 00432, and 1375 gives 1443.75 and is written 01443.
    void correctionFillsTheCorrectedList_data() {
        QTest::addColumn<QString>("trueLength");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("corrected");
        // The last landmark may end one below the true length: 3 scaled to 1000 gives 00999 here,
        // while 997 scaled to 1000 gives 01000 in a later row. The rows fix these exact results,
        // so a formula that reached the length every time would fail them.
        QTest::newRow("last landmark one short") << "1000"
                                                 << "00000\n00001\n00003\n"
                                                 << "00000\n00333\n00999\n";
        QTest::newRow("2500 m") << "2500"
                                << "00500\n01250\n02480\n"
                                << "00504\n01260\n02499\n";
        QTest::newRow("last landmark exact") << "1000"
                                             << "00000\n00333\n00997\n"
                                             << "00000\n00334\n01000\n";
        QTest::newRow("typical zone") << "2100"
                                      << "00412\n01375\n02000\n"
                                      << "00432\n01443\n02100\n";
        // In this row and the next the single landmark is also the last one, so exact arithmetic
        // would give the true length in both. The expected 01840 and 01868 differ in that respect
        // and so pin down the rounding of the steps in between.
        QTest::newRow("halfway rounds up") << "1840"
                                           << "02051\n"
                                           << "01840\n";
        QTest::newRow("halfway rounds down") << "1869"
                                             << "02155\n"
                                             << "01868\n";
        QTest::newRow("64-bit product") << "30315"
                                        << "30526\n"
                                        << "30315\n";
    }

    void correctionFillsTheCorrectedList() {
        QFETCH(QString, trueLength);
        QFETCH(QString, measured);
        QFETCH(QString, corrected);
        memo("Memo1")->setPlainText(measured);
        // No landmark was validated here, so the field and the button are still closed and have to
        // be opened by hand; a click on a closed button would do nothing.
        edit("ed_longueur_zr")->setEnabled(true);
        edit("ed_longueur_zr")->setText(trueLength);
        button("corriger")->setEnabled(true);
        click("corriger");
        QCOMPARE(memo("Memo3")->toPlainText(), corrected);
        // Each landmark takes one line ended by a break, so the number of breaks in the expected
        // text is the count.
        QCOMPARE(window_->landmarkCount(), static_cast<int>(corrected.count(u'\n')));
        QVERIFY(button("enregistrerfichier")->isEnabled());
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(memo("Memo1")->toPlainText(), measured);
    }

    // The rows show how far a correction gets before it gives up. A bad length leaves the count at
    // 7 and the corrected list alone; a sheet with no usable last landmark changes the count but
    // not the list; later failures find the list already emptied.
    void failedCorrectionShowsOneMessage_data() {
        QTest::addColumn<QString>("trueLength");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<int>("landmarkCount");
        QTest::addColumn<QString>("corrected");
        const QString before = QStringLiteral("99999\n");
        QTest::newRow("length empty") << ""
                                      << "00100\n"
                                      << 7 << before;
        QTest::newRow("length with a unit") << "1000 m"
                                            << "00100\n"
                                            << 7 << before;
        QTest::newRow("length negative") << "-250"
                                         << "00100\n"
                                         << 7 << before;
        QTest::newRow("no landmark") << "1000"
                                     << "" << 0 << before;
        // The count is 2 although the text has three line breaks, and the second line, the last
        // one counted, is the empty one.
        QTest::newRow("last counted line empty") << "1000"
                                                 << "00100\n\n00200\n"
                                                 << 2 << before;
        // The corrected list is emptied although no line can be scaled from a last distance of 0.
        QTest::newRow("last measured zero") << "1000"
                                            << "00000\n"
                                            << 1 << QString();
        // The last distance equals the true length, so 00100 is written unchanged before the
        // second line stops the work. That line stays in the list.
        QTest::newRow("a line that is not a number") << "300"
                                                     << "00100\n12a45\n00300\n"
                                                     << 3 << "00100\n";
    }

    void failedCorrectionShowsOneMessage() {
        QFETCH(QString, trueLength);
        QFETCH(QString, measured);
        QFETCH(int, landmarkCount);
        QFETCH(QString, corrected);
        // A first correction that sets the count to 7, the corrected list, and the export button.
        memo("Memo1")->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n00007\n"));
        // The last measured value is 7 too, so this first correction succeeds and sets the state
        // that the failing one may or may not change.
        edit("ed_longueur_zr")->setText(QStringLiteral("7"));
        // The handler is called directly because the button is still closed without a validated
        // landmark.
        window_->corrigerClick(nullptr);
        QCOMPARE(window_->landmarkCount(), 7);
        // A mark that no correction here would produce, so an untouched list can be told from a
        // rewritten one.
        memo("Memo3")->setPlainText(QStringLiteral("99999\n"));

        memo("Memo1")->setPlainText(measured);
        edit("ed_longueur_zr")->setText(trueLength);
        window_->corrigerClick(nullptr);
        // The whole list holds one message, so the first correction showed none and the failing
        // one showed no more than this.
        QCOMPARE(dialogs_->shown, (QList<FakeDialogs::Shown>{
                                      {QStringLiteral("message"), QStringLiteral("fairezr"),
                                       QStringLiteral("Entrez une valeur correcte pour la fin de ZR")}}));
        QCOMPARE(window_->landmarkCount(), landmarkCount);
        QCOMPARE(memo("Memo3")->toPlainText(), corrected);
        // A failed correction does not take back the export that an earlier success has opened.
        QVERIFY(button("enregistrerfichier")->isEnabled());
    }

    void failedFirstCorrectionLeavesTheExportClosed() {
        // A last landmark of 0 cannot be scaled, so no correction has succeeded yet and the export
        // must stay closed.
        memo("Memo1")->setPlainText(QStringLiteral("00000\n"));
        edit("ed_longueur_zr")->setText(QStringLiteral("1000"));
        window_->corrigerClick(nullptr);
        QVERIFY(!button("enregistrerfichier")->isEnabled());
    }

    // The length field has no limit of its own: Qt's default of 32767 characters would cut the
    // digits off the end of leading spaces, which integer text skips.
    void lengthFieldTakesAnyLength() {
        memo("Memo1")->setPlainText(QStringLiteral("00500\n"));
        edit("ed_longueur_zr")->setEnabled(true);
        // The text has 40004 characters and its first 32767 are spaces, so a cut at that length
        // would leave no digit and the correction would fail with a message.
        paste(edit("ed_longueur_zr"), QString(40000, u' ') + QStringLiteral("1000"));
        button("corriger")->setEnabled(true);
        click("corriger");
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("01000\n"));
    }

    void exportWritesTheZoneAndEmptiesTheSheet() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("zone.txt"));
        captureAndValidate(412, QStringLiteral("POTEAU"));
        captureAndValidate(1375, QStringLiteral("BORNE INCENDIE"));
        captureAndValidate(2000, QStringLiteral("rocher à droite"));
        // The last landmark is 2000, so the factor is 1.05 and the first block of the file holds
        // 00432, 01443 and 02100.
        edit("ed_longueur_zr")->setText(QStringLiteral("2100"));
        click("corriger");
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");

        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Three blocks with an empty line between them: corrected distances with their comments,
        // the measured distances, then the comments alone. Lines end in CR LF whatever the
        // platform, and the accented letter is the single byte 0xE0, not UTF-8.
        QCOMPARE(written.readAll(),
                 QByteArray("00432 POTEAU\r\n01443 BORNE INCENDIE\r\n02100 rocher \xE0 droite\r\n"
                            "\r\n00412\r\n01375\r\n02000\r\n"
                            "\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xE0 droite\r\n"));
        // Closed before the next export: Windows replaces no file that is held open.
        written.close();
        for (const char* list : {"Memo1", "Memo2", "Memo3"}) {
            QVERIFY2(memo(list)->toPlainText().isEmpty(), list);
        }
        // The lists are emptied, but the export stays open and the count stays at 3, which the
        // second export below depends on.
        QVERIFY(button("enregistrerfichier")->isEnabled());
        QCOMPARE(window_->landmarkCount(), 3);
        QCOMPARE(dialogs_->lastSaveSettings.defaultExtension, QStringLiteral("txt"));
        QCOMPARE(dialogs_->lastSaveSettings.filterDescription, QStringLiteral("Fichier REPERES ZR (*.txt)"));
        QCOMPARE(dialogs_->lastSaveSettings.filterPattern, QStringLiteral("txt"));
        QCOMPARE(dialogs_->lastSaveSettings.fileName, QString());

        // The next export opens on the name accepted last, and uses the old count on the empty lists.
        control<QCheckBox>("CheckBox1")->setChecked(false);
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");
        QCOMPARE(dialogs_->lastSaveSettings.fileName, fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The count of 3 on empty lists gives three lines holding only the space between distance
        // and comment. With CheckBox1 cleared the other two blocks are left out, and the longer
        // first file is replaced, not added to.
        QCOMPARE(written.readAll(), QByteArray(" \r\n \r\n \r\n"));
    }

    // The comment field is single-line: a line break pasted into it is one space, shown and
    // appended, so the comment list stays line for line with the measured list.
    void pastedLineBreakBecomesOneSpace_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QByteArray>("commentInFile");
        QTest::newRow("LF") << QStringLiteral("AVANT\nAPRES") << QStringLiteral("AVANT APRES")
                            << QByteArray("AVANT APRES");
        QTest::newRow("CR") << QStringLiteral("AVANT\rAPRES") << QStringLiteral("AVANT APRES")
                            << QByteArray("AVANT APRES");
        QTest::newRow("CR LF is one break")
            << QStringLiteral("AVANT\r\nAPRES") << QStringLiteral("AVANT APRES") << QByteArray("AVANT APRES");
        // Only CR followed by LF counts as one break, so the reverse order leaves two spaces.
        QTest::newRow("LF CR is two") << QStringLiteral("AVANT\n\rAPRES") << QStringLiteral("AVANT  APRES")
                                      << QByteArray("AVANT  APRES");
        QTest::newRow("line separator") << QStringLiteral("AVANT\u2028APRES") << QStringLiteral("AVANT APRES")
                                        << QByteArray("AVANT APRES");
        QTest::newRow("paragraph separator") << QStringLiteral("AVANT\u2029APRES")
                                             << QStringLiteral("AVANT APRES") << QByteArray("AVANT APRES");
        QTest::newRow("mark the boxes take as a new line")
            << QStringLiteral("AVANT\uFDD0APRES") << QStringLiteral("AVANT APRES")
            << QByteArray("AVANT APRES");
        QTest::newRow("trailing line break")
            << QStringLiteral("POTEAU\r\n") << QStringLiteral("POTEAU ") << QByteArray("POTEAU ");
        QTest::newRow("tab kept as typed")
            << QStringLiteral("AVANT\tAPRES") << QStringLiteral("AVANT\tAPRES") << QByteArray("AVANT\tAPRES");
        QTest::newRow("other control character kept as typed")
            << QStringLiteral("AVANT\u000BAPRES") << QStringLiteral("AVANT\u000BAPRES")
            << QByteArray("AVANT\x0B"
                          "APRES");
    }

    void pastedLineBreakBecomesOneSpace() {
        QFETCH(QString, pasted);
        QFETCH(QString, comment);
        QFETCH(QByteArray, commentInFile);
        // The steps are spelled out here because captureAndValidate() sets the comment with
        // setText() and would not go through the paste.
        sendFrame(100);
        click("Button1");
        paste(edit("commentaire"), pasted);
        QCOMPARE(edit("commentaire")->text(), comment);
        click("VALIDER");
        // Two more landmarks follow so that a stray line break in the first comment would push
        // PONT and CROIX onto the wrong distances in the file.
        captureAndValidate(200, QStringLiteral("PONT"));
        captureAndValidate(300, QStringLiteral("CROIX"));
        QCOMPARE(memo("Memo2")->toPlainText(), comment + QStringLiteral("\nPONT\nCROIX\n"));
        // The true length equals the last distance, so the corrected values are the measured ones
        // and the rows differ only in the comment.
        QCOMPARE(correctAndExport(QStringLiteral("300")), "00100 " + commentInFile +
                                                              "\r\n00200 PONT\r\n00300 CROIX\r\n\r\n"
                                                              "00100\r\n00200\r\n00300\r\n\r\n" +
                                                              commentInFile + "\r\nPONT\r\nCROIX\r\n");
    }

    // The length field is single-line too; a break pasted in the middle leaves the cursor after
    // its space, where the next key goes.
    void lengthFieldTakesALineBreakAsOneSpace() {
        QLineEdit* length = edit("ed_longueur_zr");
        // The field opens with a capture, which this test does not make, and a closed field would
        // ignore the paste.
        length->setEnabled(true);
        paste(length, QStringLiteral("1234\n"));
        QCOMPARE(length->text(), QStringLiteral("1234 "));
        length->setText(QStringLiteral("1290"));
        // Between the 2 and the 9. The pasted CR LF becomes one space, giving "12 90" with the
        // cursor after it, and the 5 typed next lands before the 9.
        length->setCursorPosition(2);
        paste(length, QStringLiteral("\r\n"));
        QTest::keyClick(length, Qt::Key_5);
        QCOMPARE(length->text(), QStringLiteral("12 590"));
    }

    // A no-break space, as French keyboards type it before a colon, stays one: the byte 0xA0 in
    // the file, and not a space that integer text would skip.
    void noBreakSpaceIsKeptAsTyped() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("zone.txt"));
        captureAndValidate(412, QStringLiteral("BORNE\u00A0: 12"));
        edit("ed_longueur_zr")->setText(QStringLiteral("400"));
        click("corriger");
        // The single landmark is also the last one, so 412 is scaled to the true length of 400.
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("00400\n"));
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");
        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("00400 BORNE\xA0: 12\r\n\r\n00412\r\n\r\nBORNE\xA0: 12\r\n"));

        // Ordinary leading spaces are skipped when a number is read, but this mark is not, so the
        // line does not count as a number and the correction must end in the message.
        memo("Memo1")->setPlainText(QStringLiteral("\u00A000412\n"));
        click("corriger");
        QCOMPARE(dialogs_->shown.last(),
                 (FakeDialogs::Shown{QStringLiteral("message"), QStringLiteral("fairezr"),
                                     QStringLiteral("Entrez une valeur correcte pour la fin de ZR")}));
    }

    void cancelledExportKeepsTheSheet() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        edit("ed_longueur_zr")->setText(QStringLiteral("400"));
        click("corriger");
        // An answer without a value stands for the operator cancelling the save box.
        dialogs_->fileNames = {std::nullopt};
        click("enregistrerfichier");
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n"));
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("00400\n"));
        // No name has been accepted before, so the box was opened without one.
        QCOMPARE(dialogs_->lastSaveSettings.fileName, QString());
    }

    void failedExportShowsTheErrorBoxAndKeepsTheSheet() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("zone.txt"));
        QFile old(fileName);
        // The old file is written and closed first, so that its contents can be compared after the
        // failed export.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancienne zone\r\n");
        old.close();
        // Without write permission the export cannot open the file. If the permissions could not
        // be changed, the test stops here instead of failing later for an unclear reason.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

        captureAndValidate(412, QStringLiteral("POTEAU"));
        edit("ed_longueur_zr")->setText(QStringLiteral("400"));
        click("corriger");
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");

        // Only the last box is compared; the export shows this error with the full path and a
        // closing full stop.
        QCOMPARE(dialogs_->shown.last(),
                 (FakeDialogs::Shown{QStringLiteral("error"), QStringLiteral("fairezr"),
                                     QStringLiteral("Impossible de créer le fichier ") + fileName + u'.'}));
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n"));
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("00400\n"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The attempt must not have emptied the existing file before failing, since the operator
        // would then lose the earlier zone.
        QCOMPARE(old.readAll(), QByteArray("ancienne zone\r\n"));
    }
};

// Makes the application object that widgets need and runs the slots. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
