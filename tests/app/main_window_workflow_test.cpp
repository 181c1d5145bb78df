// The main window's workflow as the operator meets it: start-up, the boxes, the link status and
// the live distance, capture and validation, the correction and the export.
#include "app/french_user_interface.h"
#include "tests/app/main_window_rig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>

using HidEvents = QList<QPair<int, int>>; // event code, device
using Reports = QList<QByteArray>;        // each: the data bytes of one report, after its ID

namespace {

// Both are compared whole with what squareColour() returns, so a near shade fails. The green is
// the half-intensity one, 0,128,0, not Qt::green, which is 0,255,0.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

} // namespace

// Drives the real window through its widgets while the rig's fakes stand in for the sensor layer
// and the dialogs. A test feeds frames or events through hid_, queues the operator's answers in
// dialogs_, clicks, then reads labels, lists and recorded calls back. Qt Test runs the private
// slots as tests, and a slot ending in _data supplies the rows of the slot it is named after.
// QObject has to stay the first base, because moc requires it.
class MainWindowWorkflowTest : public QObject, protected MainWindowRig {
    Q_OBJECT

private slots:
    // Runs once, before the first window exists, so every window in the suite is built with the
    // French set-up already in place.
    void initTestCase() { setUpFrenchUserInterface(*qApp); }
    // Qt Test calls this before each test and again before each data row, and cleanup() after it.
    // No row inherits lists, counts or recorded calls from another, so rows can be added or
    // reordered freely.
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    void startsInItsFirstState() {
        QCOMPARE(label("port_connect")->text(), QStringLiteral("Interface USB déconnectée"));
        QCOMPARE(squareColour(), kRed);
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("....."));
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("00000"));
        QVERIFY(!edit("commentaire")->isEnabled());
        QCOMPARE(commentBackground(), QApplication::palette().color(QPalette::Midlight));
        // The loop passes the control's name as the failure message, since the line number alone
        // would not tell which of the three buttons was open.
        for (const char* closed : {"VALIDER", "corriger", "enregistrerfichier"}) {
            QVERIFY2(!button(closed)->isEnabled(), closed);
        }
        QVERIFY(!edit("ed_longueur_zr")->isEnabled());
        QVERIFY(button("Button1")->isEnabled());
        QVERIFY(button("apropos")->isEnabled());
        QVERIFY(control<QCheckBox>("CheckBox1")->isChecked());
        // Building the window connects to the layer and does nothing more. The sensor is opened
        // later, on a list change, as listChangeOpensTheSensor() checks.
        QCOMPARE(hid_->calls, QStringList{QStringLiteral("Connect")});
        QCOMPARE(hid_->target, &application_->window());
        QCOMPARE(window_->windowTitle(),
                 QStringLiteral("MESURE de ROAD BOOK AVEC PRISE de REPERES pour RECALAGE du TRIP"));
    }

    // An event the layer reports while connecting shows over the first link status.
    void hookIsInstalledBeforeConnect() {
        // The window made by init() goes first, and its recorded Connect with it, so that only the
        // window built below reacts to the event.
        window_.reset();
        hid_->calls.clear();
        // Sends the plug event from inside Connect, before control returns to the window. Had the
        // window installed its message handling after that call, the event would be lost and the
        // label would keep the text of the first state.
        struct ReportingHid : FakeHidAccess {
            Application* application = nullptr;
            void Connect(sensor::MessageTarget* window) override {
                FakeHidAccess::Connect(window);
                application->window().sendMessage(sensor::kHidEventMessage, sensor::kDevicePlugged, kSensor);
            }
        } reporting;
        // The fake needs the same device table as the rig's, or the handle kSensor in the event
        // would stand for no known device.
        reporting.devices = hid_->devices;
        reporting.application = application_.get();
        // Declared after the fake it is given, so it is destroyed before it. Swapping the two
        // declarations would leave the window alive after its sensor layer is gone.
        Tfiche_mere window(*application_, reporting, *dialogs_);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("port_connect"))->text(),
                 QStringLiteral("Interface USB connectée !"));
    }

    void aboutBoxChangesNothing() {
        click("apropos");
        // The extra parentheses around the expected list are needed: QCOMPARE is a macro, and the
        // preprocessor would split its argument at the commas inside the braces.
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

    // QWidget::close() returns whether the close was accepted, so the return value and the
    // visibility must agree with the answer. The measured list is checked in both rows: neither
    // answer may empty it.
    void closeQuestionDecides() {
        QFETCH(bool, answer);
        // The window has to be on screen first. On a window never shown, isVisible() would be
        // false whatever the answer, and the Non row could not pass.
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        memo("Memo1")->setPlainText(QStringLiteral("00412\n"));
        // The answer is queued before the close, as the question is asked and answered inside
        // close().
        dialogs_->quitAnswers = {answer};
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
        // In these rows code 1 is a plug and code 2 an unplug. The second number is the device the
        // event is about.
        QTest::newRow("sensor plugged")
            << HidEvents{{1, kSensor}} << QStringLiteral("Interface USB connectée !") << kGreen;
        QTest::newRow("sensor unplugged")
            << HidEvents{{1, kSensor}, {2, kSensor}} << QStringLiteral("Interface USB déconnectée !") << kRed;
        // The square is red before and after, so the text carries the proof: the first state has
        // no exclamation mark, and the handled unplug adds one.
        QTest::newRow("unplugged right after start")
            << HidEvents{{2, kSensor}} << QStringLiteral("Interface USB déconnectée !") << kRed;
        // The text without an exclamation mark is the one from start-up, which shows that the
        // event was ignored and not taken for an unplug.
        QTest::newRow("another device plugged")
            << HidEvents{{1, kOtherDevice}} << QStringLiteral("Interface USB déconnectée") << kRed;
        QTest::newRow("another device unplugged") << HidEvents{{1, kSensor}, {2, kOtherDevice}}
                                                  << QStringLiteral("Interface USB connectée !") << kGreen;
    }

    void linkStatusFollowsTheSensor() {
        QFETCH(HidEvents, events);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // The rows hold plain ints so that one pair type serves as the test column. The casts turn
        // them back into the types the layer's events use.
        for (const auto& [code, device] : events) {
            hidEvent(static_cast<std::uint32_t>(code), static_cast<sensor::DeviceHandle>(device));
        }
        QCOMPARE(label("port_connect")->text(), text);
        QCOMPARE(squareColour(), colour);
    }

    // A sensor plugged in but not read is never shown as working: the text says what to do,
    // and the square goes green as soon as the layer reads it.
    void linkStatusSaysWhetherTheSensorIsRead_data() {
        // An int and not the enumeration, so that -1 can stand for a sensor that is read. The body
        // then leaves notRead without an entry for it.
        QTest::addColumn<int>("notRead"); // why the layer cannot read it, -1 when it can
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("read") << -1 << QStringLiteral("Interface USB connectée !") << kGreen;
#ifdef Q_OS_LINUX
        QTest::newRow("access denied")
            << static_cast<int>(sensor::NotRead::AccessDenied)
            << QStringLiteral("Interface USB inaccessible : installez la règle udev !") << kRed;
#else
        QTest::newRow("access denied")
            << static_cast<int>(sensor::NotRead::AccessDenied)
            << QStringLiteral("Interface USB inaccessible : rebranchez-la !") << kRed;
#endif
        QTest::newRow("failing") << static_cast<int>(sensor::NotRead::Failing)
                                 << QStringLiteral("Interface USB en défaut : rebranchez-la !") << kRed;
    }

    void linkStatusSaysWhetherTheSensorIsRead() {
        QFETCH(int, notRead);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // The reason is stored before the plug event, so the fake already refuses the sensor when
        // the window reacts to the plug and to the list change.
        if (notRead >= 0) {
            hid_->notRead[kSensor] = static_cast<sensor::NotRead>(notRead);
        }
        hidEvent(sensor::kDevicePlugged, kSensor);
        hidEvent(sensor::kDeviceListChanged, 0);
        QCOMPARE(label("port_connect")->text(), text);
        QCOMPARE(squareColour(), colour);
        // Compares the label's right edge with the list's left edge. The texts differ in length
        // and by platform, so a longer wording or a translation has to pass this in each row.
        QVERIFY2(label("port_connect")->geometry().right() < memo("Memo1")->geometry().left(),
                 "the text runs into the measured list");

        // With the obstacle gone, one list change is enough to turn the square green: no second
        // plug event is sent. In the row "read" this changes nothing and the status has to stay as
        // it was.
        hid_->notRead.clear();
        hidEvent(sensor::kDeviceListChanged, 0);
        QCOMPARE(label("port_connect")->text(), QStringLiteral("Interface USB connectée !"));
        QCOMPARE(squareColour(), kGreen);
    }

    // The events of an unplug and of the plug that follows at once are handled in one go: the
    // unplug stays on screen for a moment, so that the navigator sees the sensor go and come
    // back, or another take over, rather than a square that stays green while the count jumps.
    void unplugFollowedAtOnceByAPlugIsShownFirst_data() {
        QTest::addColumn<bool>("anotherSensor");
        QTest::newRow("the sensor pulled out and put back") << false;
        QTest::newRow("another sensor takes over") << true;
    }

    void unplugFollowedAtOnceByAPlugIsShownFirst() {
        QFETCH(bool, anotherSensor);
        // Has to differ from the first sensor's handle, which is 11 in listChangeOpensTheSensor().
        // Even a sensor put back comes under a new handle here, so the old one cannot serve to
        // recognise it.
        constexpr sensor::DeviceHandle kNextSensor = 13;
        hidEvent(sensor::kDevicePlugged, kSensor);
        // Another sensor that takes over is already plugged in before the first one goes. In the
        // other row handle 13 appears only after the unplug.
        if (anotherSensor) {
            hid_->devices[kNextSensor] = {0x04D8, 0x0000, {}};
            hidEvent(sensor::kDevicePlugged, kNextSensor);
        }
        hidEvent(sensor::kDeviceListChanged, 0);
        QCOMPARE(squareColour(), kGreen);

        // Marked as gone before the queue is handled, so that the list change below finds handle
        // 13 and not the sensor just pulled out.
        hid_->devices[kSensor].attached = false;
        // Posted, not sent: the messages wait in the queue until handleQueuedMessages() takes them
        // in one pass. With hidEvent() each would be handled on its own and the case under test
        // would not arise.
        hid_->target->postMessage(sensor::kHidEventMessage, sensor::kDeviceUnplugged, kSensor);
        if (!anotherSensor) {
            hid_->devices[kNextSensor] = {0x04D8, 0x0000, {}};
            hid_->target->postMessage(sensor::kHidEventMessage, sensor::kDevicePlugged, kNextSensor);
        }
        hid_->target->postMessage(sensor::kHidEventMessage, sensor::kDeviceListChanged, 0);
        // Sent after the list change, which is what opens the new sensor. The count 4321 shows
        // that reading starts at once and that only the display of the link is held back.
        hid_->sendFrame(kNextSensor, 4321);
        application_->window().handleQueuedMessages();
        QCOMPARE(label("port_connect")->text(), QStringLiteral("Interface USB déconnectée !"));
        QCOMPARE(squareColour(), kRed);
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("4321")); // read meanwhile
        // Waits with the event loop running, because the status changes back by itself after a
        // moment. A plain QCOMPARE here would still see the unplug.
        QTRY_COMPARE(label("port_connect")->text(), QStringLiteral("Interface USB connectée !"));
        QCOMPARE(squareColour(), kGreen);
    }

    void listChangeOpensTheSensor() {
        hidEvent(sensor::kDeviceListChanged, 0);
        // Drops the first call, the Connect made when the window was built. 1240 is 0x04D8 in
        // decimal, the first number of the devices that unplugFollowedAtOnceByAPlugIsShownFirst()
        // adds, and 11 is the handle then asked to notify its reads.
        QCOMPARE(hid_->calls.mid(1),
                 (QStringList{QStringLiteral("GetHandle(1240,0)"), QStringLiteral("SetReadNotify(11,1)")}));
    }

    // The live count is shown without leading zeros, 1234 and 0, unlike the 00000 of the first
    // state and unlike a capture, which is padded to five digits.
    void liveDistanceShowsEachFrame() {
        sendFrame(1234);
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("1234"));
        sendFrame(0);
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("0"));
        // These two reports would set the units to 5 and end the frame. From the sensor they would
        // change the display from 0 to 5, but from another device they must leave it at 0.
        hid_->sendReport(kOtherDevice, 0x05);
        hid_->sendReport(kOtherDevice, 0xF0);
        application_->window().handleQueuedMessages();
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("0"));
    }

    // A capture opens what is needed to validate it, but not the correction, which opens only once
    // a landmark is in the list, as validationAppendsToBothListsAndCloses() checks.
    void captureOpensTheComment() {
        sendFrame(412);
        click("Button1");
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("00412"));
        QVERIFY(edit("commentaire")->isEnabled());
        QCOMPARE(commentBackground(), QApplication::palette().color(QPalette::Base));
        QVERIFY(button("VALIDER")->isEnabled());
        QVERIFY(edit("ed_longueur_zr")->isEnabled());
        QVERIFY(!button("corriger")->isEnabled());
    }

    // A capture takes the last whole frame, the count that DIST shows, wherever the click falls
    // among the reports: never the digits of a frame still coming beside those of the one before.
    void captureTakesTheLastWholeFrame_data() {
        QTest::addColumn<int>("shownBefore"); // a whole frame first, or -1 for none
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<bool>("unplugged"); // the sensor is pulled out after the reports
        QTest::addColumn<QString>("captured");
        QTest::addColumn<QString>("shown");

        // The high half of a byte gives the digit's place and the low half its value: 1 to 4 run
        // from the ten-thousands to the tens, 0 is the units, and F0 ends the frame. So 10 22 30
        // 40 00 reads 0, 2, 0, 0, 0. The length 6 is passed because the zero byte would otherwise
        // end the string early.
        const QByteArray rolling("\x10\x22\x30\x40\x00\xF0", 6); // 02000, after 01999
        // Seven rows, from no report to all six. Up to five reports the click must give 01999,
        // even though all five digits of 02000 are in by then: only the F0 makes the new count
        // current.
        for (qsizetype reports = 0; reports <= rolling.size(); ++reports) {
            Reports sent;
            // Each byte travels as a report of its own, as the digits of a frame do. Building it
            // with a count of 1 keeps the zero byte, which a string literal would lose.
            for (const char dataByte : rolling.first(reports)) {
                sent << QByteArray(1, dataByte);
            }
            const bool whole = reports == rolling.size();
            QTest::addRow("01999 to 02000, click after %lld of its 6 reports",
                          static_cast<long long>(reports))
                << 1999 << sent << false << (whole ? "02000" : "01999") << (whole ? "2000" : "1999");
        }
        // The digits 1 and 2 have come without an end of frame, so the capture takes zero and the
        // live count still shows the text it started with.
        QTest::newRow("no frame yet, two digits came")
            << -1 << Reports{"\x21", "\x32"} << false << QStringLiteral("00000") << QStringLiteral("00000");
        QTest::newRow("a frame cut by an unplug") << 1234 << Reports{"\x10", "\x25", "\x36"} << true
                                                  << QStringLiteral("01234") << QStringLiteral("1234");
        // The whole frame sends all five digits again, so nothing of the cut one is left: 7, 6, 5,
        // 4, 3 replace the earlier 0, 5, 6 and give 76543.
        QTest::newRow("a cut frame, then a whole one")
            << 1234 << Reports{"\x10", "\x25", "\x36", "\x17", "\x26", "\x35", "\x44", "\x03", "\xF0"}
            << false << QStringLiteral("76543") << QStringLiteral("76543");
        QTest::newRow("a report of its ID alone decodes the data byte before again")
            << 1234 << Reports{"\x25", ""} << false << QStringLiteral("01234") << QStringLiteral("1234");
        // The second byte, F0, is not read as an end of frame. The 9 waits as the new
        // ten-thousands digit and the count stays at 1234.
        QTest::newRow("a report of two data bytes counts its first")
            << 1234 << Reports{QByteArray("\x19\xF0", 2)} << false << QStringLiteral("01234")
            << QStringLiteral("1234");
        // Continues the row before: a separate F0 now ends the frame. The waiting 9 joins the
        // other four digits of 01234, which no report has replaced, and gives 91234.
        QTest::newRow("the digit of a two-byte report reaches the next end of frame")
            << 1234 << Reports{QByteArray("\x19\xF0", 2), "\xF0"} << false << QStringLiteral("91234")
            << QStringLiteral("91234");
        // The low half C is 12. The capture joins the digits as text, 0, 1, 2, 12, 5, into 012125,
        // while the live count adds them up by place: 1000 + 200 + 120 + 5 = 1325.
        QTest::newRow("a digit above 9 is captured as it came")
            << -1 << Reports{"\x10", "\x21", "\x32", "\x4C", "\x05", "\xF0"} << false
            << QStringLiteral("012125") << QStringLiteral("1325");
    }

    void captureTakesTheLastWholeFrame() {
        QFETCH(int, shownBefore);
        QFETCH(Reports, reports);
        QFETCH(bool, unplugged);
        QFETCH(QString, captured);
        QFETCH(QString, shown);
        hidEvent(sensor::kDevicePlugged, kSensor);
        if (shownBefore >= 0) {
            sendFrame(shownBefore);
        }
        for (const QByteArray& data : reports) {
            // A report begins with its ID, 0 here, and the row's bytes follow. An empty row entry
            // therefore becomes a report of the ID alone.
            std::vector<std::uint8_t> report{0};
            report.insert(report.end(), data.begin(), data.end());
            hid_->sendReport(kSensor, report);
        }
        // The queue is emptied before the unplug, so the digits of a cut frame have reached the
        // window when the sensor goes. Otherwise the row would not test a frame cut midway.
        application_->window().handleQueuedMessages();
        if (unplugged) {
            hidEvent(sensor::kDeviceUnplugged, kSensor);
        }
        click("Button1");
        QCOMPARE(label("lab_repere")->text(), captured);
        QCOMPARE(label("lab_kms")->text(), shown);
        // Validation has to put the captured text in the list as it stands, including the six
        // characters of 012125.
        click("VALIDER");
        QCOMPARE(memo("Memo1")->toPlainText(), captured + QLatin1Char('\n'));
    }

    void captureWithoutSensorTakesZero() {
        click("Button1");
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("00000"));
    }

    // An empty comment still adds its line, hence the two line breaks after POTEAU: line n of the
    // comments belongs to line n of the distances. The landmark label returns to its dots, but the
    // live count stays at 1375.
    void validationAppendsToBothListsAndCloses() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        captureAndValidate(1375, QString());
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n01375\n"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n\n"));
        QCOMPARE(edit("commentaire")->text(), QString());
        QVERIFY(!edit("commentaire")->isEnabled());
        QCOMPARE(commentBackground(), QApplication::palette().color(QPalette::Midlight));
        QVERIFY(!button("VALIDER")->isEnabled());
        QVERIFY(button("corriger")->isEnabled());
        QCOMPARE(label("lab_repere")->text(), QStringLiteral("....."));
        QCOMPARE(label("lab_kms")->text(), QStringLiteral("1375"));
    }

    // A second capture before validation overwrites the distance only. One line comes out, 00500
    // with the comment typed for 412, so the operator can capture again without retyping.
    void secondCaptureReplacesTheFirstAndKeepsTheComment() {
        sendFrame(412);
        click("Button1");
        edit("commentaire")->setText(QStringLiteral("POTEAU"));
        sendFrame(500);
        click("Button1");
        QCOMPARE(edit("commentaire")->text(), QStringLiteral("POTEAU"));
        click("VALIDER");
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00500\n"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n"));
    }

    // A box edited by hand so that it no longer ends with a line break: the new text starts a
    // line of its own, and an empty comment adds no line there.
    void validationAfterEditingByHand() {
        // With no line break at the end of the box, the new text is put after a break and gets
        // none of its own: 00100 becomes 00100, break, 00200. Each later validation meets the same
        // situation, so this list never regains its final break, while the comment list does after
        // the empty comment.
        memo("Memo1")->setPlainText(QStringLiteral("00100"));
        memo("Memo2")->setPlainText(QStringLiteral("PONT"));
        captureAndValidate(200, QString());
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00100\n00200"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("PONT\n"));
        captureAndValidate(300, QStringLiteral("CROIX"));
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00100\n00200\n00300"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("PONT\nCROIX\n"));
    }

    // The correction's own cases are tested on the correction itself; here one zone shows the
    // window passing the outcome through to its lists, its count and the export button.
    void correctionFillsTheCorrectedList_data() {
        QTest::addColumn<QString>("trueLength");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("corrected");
        // The last measured distance, 2000, is scaled to the true length, 2100, a factor of 1.05.
        // The results are cut, not rounded: 412 gives 432.6 and is written 00432, 1375 gives
        // 1443.75 and is written 01443.
        QTest::newRow("typical zone") << "2100"
                                      << "00412\n01375\n02000\n"
                                      << "00432\n01443\n02100\n";
    }

    void correctionFillsTheCorrectedList() {
        QFETCH(QString, trueLength);
        QFETCH(QString, measured);
        QFETCH(QString, corrected);
        memo("Memo1")->setPlainText(measured);
        // The list is filled directly, without a capture, so the field and the button that a
        // capture and a validation would open are enabled by hand. A click on a disabled button
        // would do nothing.
        edit("ed_longueur_zr")->setEnabled(true);
        edit("ed_longueur_zr")->setText(trueLength);
        button("corriger")->setEnabled(true);
        click("corriger");
        QCOMPARE(memo("Memo3")->toPlainText(), corrected);
        // The expected text ends each line with a break, so counting the breaks gives the number
        // of landmarks, 3 in this row.
        QCOMPARE(window_->landmarkCount(), static_cast<int>(corrected.count(u'\n')));
        QVERIFY(button("enregistrerfichier")->isEnabled());
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(memo("Memo1")->toPlainText(), measured);
    }

    // As above, one failing zone: the message, and the count and the lines corrected before the
    // line that is not a number, as the correction left them.
    void failedCorrectionShowsOneMessage_data() {
        QTest::addColumn<QString>("trueLength");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<int>("landmarkCount");
        QTest::addColumn<QString>("corrected");
        // The last line equals the true length, so the factor is 1 and 00100 comes out unchanged.
        // The count is already 3, the lines of the zone, although the correction stops at the
        // second.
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
        edit("ed_longueur_zr")->setText(QStringLiteral("7"));
        // The handler is called directly, since nothing was validated here and the button is still
        // closed.
        window_->corrigerClick(nullptr);
        QCOMPARE(window_->landmarkCount(), 7);
        // A marker that no correction of these rows produces. If the failing run did not empty the
        // list first, 99999 would still be there in the comparison below.
        memo("Memo3")->setPlainText(QStringLiteral("99999\n"));

        memo("Memo1")->setPlainText(measured);
        edit("ed_longueur_zr")->setText(trueLength);
        window_->corrigerClick(nullptr);
        QCOMPARE(dialogs_->shown, (QList<FakeDialogs::Shown>{
                                      {QStringLiteral("message"), QStringLiteral("fairezr"),
                                       QStringLiteral("Entrez une valeur correcte pour la fin de ZR")}}));
        QCOMPARE(window_->landmarkCount(), landmarkCount);
        QCOMPARE(memo("Memo3")->toPlainText(), corrected);
        // Left open by the first correction: a later failure does not close the export again.
        QVERIFY(button("enregistrerfichier")->isEnabled());
    }

    // The measured zone is 0 long, so there is no factor that would bring it to 1000. The export,
    // closed at start, must not open on such an attempt.
    void failedFirstCorrectionLeavesTheExportClosed() {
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
        // 40,004 characters in all. Cut at 32,767, the field would hold nothing but spaces and the
        // correction would show its message in place of 01000.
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
        // The accented letter is there for the encoding: the file must hold it as the single byte
        // E0, where UTF-8 would take two.
        captureAndValidate(2000, QStringLiteral("rocher à droite"));
        edit("ed_longueur_zr")->setText(QStringLiteral("2100"));
        click("corriger");
        // The name the save dialog will return, queued before the click because the export asks
        // for it while the click is handled.
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");

        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Three blocks with an empty line between them: corrected distances with their comments,
        // the measured distances, then the comments alone. Lines end in CR LF on every platform.
        // The factor is again 2100 / 2000, so 412 becomes 00432.
        QCOMPARE(written.readAll(),
                 QByteArray("00432 POTEAU\r\n01443 BORNE INCENDIE\r\n02100 rocher \xE0 droite\r\n"
                            "\r\n00412\r\n01375\r\n02000\r\n"
                            "\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xE0 droite\r\n"));
        // Closed before the next export: Windows replaces no file that is held open.
        written.close();
        for (const char* list : {"Memo1", "Memo2", "Memo3"}) {
            QVERIFY2(memo(list)->toPlainText().isEmpty(), list);
        }
        // The export empties the three lists but keeps the button open and the count at 3. Both
        // change only with a later correction.
        QVERIFY(button("enregistrerfichier")->isEnabled());
        QCOMPARE(window_->landmarkCount(), 3);
        QCOMPARE(dialogs_->lastSaveSettings.defaultExtension, QStringLiteral("txt"));
        QCOMPARE(dialogs_->lastSaveSettings.filterDescription, QStringLiteral("Fichier REPERES ZR (*.txt)"));
        QCOMPARE(dialogs_->lastSaveSettings.filterPattern, QStringLiteral("txt"));
        // The first export offers no name. Compare the second one below, which must offer the name
        // accepted here.
        QCOMPARE(dialogs_->lastSaveSettings.fileName, QString());

        // The next zone's export opens on the name accepted last.
        control<QCheckBox>("CheckBox1")->setChecked(false);
        // With CheckBox1 cleared, the file holds the first block only. Measured and true length
        // are both 500, so the distance is unchanged, and the older, longer content of the same
        // file must be gone.
        captureAndValidate(500, QStringLiteral("PONT"));
        edit("ed_longueur_zr")->setText(QStringLiteral("500"));
        click("corriger");
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");
        QCOMPARE(dialogs_->lastSaveSettings.fileName, fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("00500 PONT\r\n"));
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
        // CR LF is the only pair taken as one break. In the reverse order each character counts,
        // which gives two spaces.
        QTest::newRow("LF CR is two") << QStringLiteral("AVANT\n\rAPRES") << QStringLiteral("AVANT  APRES")
                                      << QByteArray("AVANT  APRES");
        QTest::newRow("line separator") << QStringLiteral("AVANT\u2028APRES") << QStringLiteral("AVANT APRES")
                                        << QByteArray("AVANT APRES");
        QTest::newRow("paragraph separator") << QStringLiteral("AVANT\u2029APRES")
                                             << QStringLiteral("AVANT APRES") << QByteArray("AVANT APRES");
        QTest::newRow("mark the boxes take as a new line")
            << QStringLiteral("AVANT\uFDD0APRES") << QStringLiteral("AVANT APRES")
            << QByteArray("AVANT APRES");
        // A break at the end becomes a space too and is kept as far as the file. The length field
        // differs: it drops the breaks at either end.
        QTest::newRow("trailing line break")
            << QStringLiteral("POTEAU\r\n") << QStringLiteral("POTEAU ") << QByteArray("POTEAU ");
        QTest::newRow("tab kept as typed")
            << QStringLiteral("AVANT\tAPRES") << QStringLiteral("AVANT\tAPRES") << QByteArray("AVANT\tAPRES");
        // The expected bytes are written as two literals because a hex escape runs on over every
        // hex digit that follows: in one literal the A of APRES would be read as part of it.
        QTest::newRow("other control character kept as typed")
            << QStringLiteral("AVANT\u000BAPRES") << QStringLiteral("AVANT\u000BAPRES")
            << QByteArray("AVANT\x0B"
                          "APRES");
    }

    void pastedLineBreakBecomesOneSpace() {
        QFETCH(QString, pasted);
        QFETCH(QString, comment);
        QFETCH(QByteArray, commentInFile);
        sendFrame(100);
        click("Button1");
        paste(edit("commentaire"), pasted);
        QCOMPARE(edit("commentaire")->text(), comment);
        click("VALIDER");
        // Two more landmarks follow the pasted one. Had the break survived as a new line, PONT and
        // CROIX would move down and stand beside the wrong distances.
        captureAndValidate(200, QStringLiteral("PONT"));
        captureAndValidate(300, QStringLiteral("CROIX"));
        QCOMPARE(memo("Memo2")->toPlainText(), comment + QStringLiteral("\nPONT\nCROIX\n"));
        // The true length equals the last measured distance, 300, so the corrected distances equal
        // the measured ones and the comments are the only thing that varies between rows.
        QCOMPARE(correctAndExport(QStringLiteral("300")), "00100 " + commentInFile +
                                                              "\r\n00200 PONT\r\n00300 CROIX\r\n\r\n"
                                                              "00100\r\n00200\r\n00300\r\n\r\n" +
                                                              commentInFile + "\r\nPONT\r\nCROIX\r\n");
    }

    // The length field is single-line too, and takes a number copied with its line break as the
    // number: the breaks at either end of what is pasted are dropped, one inside is a space. The
    // cursor stays after what was pasted, where the next key goes.
    void lengthFieldDropsTheBreaksAroundWhatIsPasted_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor"); // -1: the whole text selected, and replaced
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after"); // with the key 9 typed after the paste
        // The trailing 9 in the expected text is the key typed after the paste. It shows where the
        // cursor was left, which the pasted text alone would not.
        QTest::newRow("spreadsheet cell: CR LF after") << "" << 0 << "5000\r\n"
                                                       << "50009";
        QTest::newRow("LF before and after") << "" << 0 << "\n5000\n"
                                             << "50009";
        QTest::newRow("several breaks at each end") << "" << 0 << "\r\n\r\n5000\r\n\n"
                                                    << "50009";
        QTest::newRow("paragraph and line separators at the ends") << "" << 0 << "\u20295000\u2028"
                                                                   << "50009";
        QTest::newRow("mark the boxes take as a new line, at the end") << "" << 0 << "5000\uFDD0"
                                                                       << "50009";
        QTest::newRow("break inside becomes a space") << "" << 0 << "50\n00"
                                                      << "50 009";
        QTest::newRow("inside kept, ends dropped") << "" << 0 << "\n50\r\n00\n"
                                                   << "50 009";
        QTest::newRow("after what is typed, with a break first") << "50" << 2 << "\n00"
                                                                 << "50009";
        // The cursor has to stop between what was pasted and what was there: 50, then the typed 9,
        // then the old 00.
        QTest::newRow("before what is typed, with a break last") << "00" << 0 << "50\r\n"
                                                                 << "509"
                                                                    "00";
        // Nothing is left to insert once the break is dropped, and the cursor must not move: 12,
        // the typed 9, then 90.
        QTest::newRow("a break alone, in the middle") << "1290" << 2 << "\r\n"
                                                      << "12990";
        QTest::newRow("over the whole text selected") << "1234" << -1 << "5000\n"
                                                      << "50009";
        QTest::newRow("a space is no break") << "" << 0 << "5000 \r\n"
                                             << "5000 9";
        // What goes in is "5 5", between the two old digits, so the field reads "55 55" with the
        // cursor before the last 5. As the neighbours are equal, only the place of the typed 9
        // tells a right cursor from one set by comparing texts.
        QTest::newRow("same digits around the paste") << "55" << 1 << "5\n5\n"
                                                      << "55 595";
    }

    void lengthFieldDropsTheBreaksAroundWhatIsPasted() {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QLineEdit* length = edit("ed_longueur_zr");
        // The field is closed until a first capture, and this test makes none.
        length->setEnabled(true);
        length->setText(before);
        if (cursor < 0) {
            length->selectAll();
        } else {
            length->setCursorPosition(cursor);
        }
        paste(length, pasted);
        // A real key press, not setText(): it inserts at the cursor, which is the second thing the
        // rows check.
        QTest::keyClick(length, Qt::Key_9);
        QCOMPARE(length->text(), after);
    }

    // The number copied from a spreadsheet cell is the true length.
    void pastedLengthIsCorrected() {
        captureAndValidate(2500, QStringLiteral("PONT"));
        paste(edit("ed_longueur_zr"), QStringLiteral("5000\r\n"));
        click("corriger");
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("05000\n"));
    }

    // A no-break space, as French keyboards type it before a colon, stays one: the byte 0xA0 in
    // the file, and not a space that integer text would skip.
    void noBreakSpaceIsKeptAsTyped() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("zone.txt"));
        captureAndValidate(412, QStringLiteral("BORNE\u00A0: 12"));
        edit("ed_longueur_zr")->setText(QStringLiteral("400"));
        click("corriger");
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("00400\n"));
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");
        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("00400 BORNE\xA0: 12\r\n\r\n00412\r\n\r\nBORNE\xA0: 12\r\n"));

        // The same character in front of a distance. An ordinary space would be skipped and the
        // line read as 412, but this one makes the line no number, so the correction must show its
        // message.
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
        // An empty optional is the operator cancelling the save dialog. The lists must then stay
        // as they are, since nothing has been written.
        dialogs_->fileNames = {std::nullopt};
        click("enregistrerfichier");
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n"));
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("00400\n"));
        QCOMPARE(dialogs_->lastSaveSettings.fileName, QString());
    }

    // The file is named with the system's separators, backslashes on Windows.
    void failedExportShowsTheErrorBoxAndKeepsTheSheet() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("zone.txt"));
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancienne zone\r\n");
        old.close();
        // Read-only permissions make the creation fail without any fake in the file system. The
        // test needs an account bound by them; root on Linux may write regardless.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

        captureAndValidate(412, QStringLiteral("POTEAU"));
        edit("ed_longueur_zr")->setText(QStringLiteral("400"));
        click("corriger");
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");

        // The specified text, then the system's reason on a line of its own.
        const FakeDialogs::Shown shown = dialogs_->shown.last();
        QCOMPARE(shown.kind, QStringLiteral("error"));
        QCOMPARE(shown.caption, QStringLiteral("fairezr"));
        const QString specified = QStringLiteral("Impossible de créer le fichier ") +
                                  QDir::toNativeSeparators(fileName) + QStringLiteral(".\n");
        // The system's reason varies with platform and language, so only the fixed start is
        // compared, and at least two characters must follow it.
        QVERIFY2(shown.text.startsWith(specified) && shown.text.size() > specified.size() + 1,
                 qPrintable(shown.text));
        QCOMPARE(memo("Memo1")->toPlainText(), QStringLiteral("00412\n"));
        QCOMPARE(memo("Memo2")->toPlainText(), QStringLiteral("POTEAU\n"));
        QCOMPARE(memo("Memo3")->toPlainText(), QStringLiteral("00400\n"));
        // The earlier file must come through the failed export with its content whole, neither
        // emptied nor partly overwritten.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("ancienne zone\r\n"));
    }
};

// Creates the QApplication before the test object runs, which is what makes qApp valid in
// initTestCase(). The moc output is included below because a class with Q_OBJECT is declared in
// this source and not in a header.
QTEST_MAIN(MainWindowWorkflowTest)
#include "main_window_workflow_test.moc"
