/*
 * Runs a ZoneJournalSession against a real main window, a folder on disk and fake boxes. A typical
 * test puts a journal in the folder and scripts the answers to the boxes, both before start(),
 * because start() reads the journal and asks its questions before it returns. The zone that
 * start() gives back goes into the window, and from then on each change of the sheet reaches the
 * session through the listener. Writing happens on another thread, so the journal on disk and
 * later boxes are polled with the QTRY macros, and the reported lines are shared under a mutex.
 */
#include "app/french_user_interface.h"
#include "app/zone_journal_session.h"
#include "roadbook/zone_journal_lock.h"
#include "tests/app/main_window_rig.h"

#include <filesystem>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMutex>
#include <QTest>
#include <system_error>

using namespace Qt::StringLiterals;

// A zone left behind by a run that was killed is offered back at start, put back exactly, and
// exported as if nothing had happened; a damaged journal is told of and set aside; a second
// program leaves the first one's journal alone.
class ZoneJournalSessionTest : public QObject, protected MainWindowRig {
    Q_OBJECT

private:
    std::unique_ptr<ZoneJournalSession> session_;
    // Filled by the callback that init() gives the session; read it through reported(), which
    // takes the lock.
    QStringList reported_;
    // Standard error's lines come from the journal writer's thread too.
    QMutex reportedMutex_;

    // The killed run's zone: three landmarks validated, one comment edited by hand with a
    // no-break space, and the true length typed, not yet corrected.
    const roadbook::SheetTexts kLeftBehind{"00412\n01375\n02000\n",
                                           u"POTEAU\nBORNE INCENDIE\nrocher à droite\n"_s, "", "2100"};

    // Writes raw bytes, so that content which writeZoneJournal() would never produce can be left
    // behind. A failed check returns from this helper only: the calling test goes on.
    void leaveJournal(const QByteArray& bytes) {
        QFile file(journalPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // As the program starts its journal, once the window is shown.
    void start() {
        // No zone comes back when there is none to offer or when the operator gives it up; the
        // window then keeps its start-up state.
        if (const std::optional<roadbook::SheetTexts> zone = session_->start(*window_)) {
            window_->restoreSheet(*zone);
        }
        // Comes after the restore: the sheet handed to keep() already holds the zone put back, and
        // filling the window does not go through the listener.
        window_->setSheetListener(session_->keep(window_->sheetControls()));
    }

    // Returns a copy made under the lock, so a test can compare it while the journal's thread
    // appends more.
    QStringList reported() {
        const QMutexLocker locker(&reportedMutex_);
        return reported_;
    }

    // The boxes shown, once the ones that the journal's thread asks for have come.
    QList<FakeDialogs::Shown> shownBoxes() {
        // Handles what is pending now and does not wait, hence the tests that expect a box from
        // the thread poll this function.
        QCoreApplication::processEvents();
        return dialogs_->shown;
    }

    QByteArray fileContent(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    // A zone put back fills the texts but counts no captured landmark, so the count is 0 even with
    // three lines in the list. The length field and the "corriger" button are left to the callers,
    // since they are open after a restore and closed without one.
    void verifyStartUpStateWith(const roadbook::SheetTexts& sheet) {
        QCOMPARE(windowSheet(), sheet);
        QCOMPARE(window_->landmarkCount(), 0);
        QCOMPARE(control<QLabel>("lab_repere")->text(), QStringLiteral("....."));
        QVERIFY(!edit("commentaire")->isEnabled());
        QVERIFY(!control<QPushButton>("VALIDER")->isEnabled());
        QVERIFY(!control<QPushButton>("enregistrerfichier")->isEnabled());
        QVERIFY(control<QPushButton>("Button1")->isEnabled());
        QVERIFY(control<QCheckBox>("CheckBox1")->isChecked());
    }

    // The window writes its own journal from now on.
    void verifyKeepsItsJournal() {
        // The capture changes the sheet, which triggers a write; the disk is polled until it
        // matches the window.
        captureAndValidate(480, QStringLiteral("PONT"));
        QTRY_COMPARE(journalOnDisk(), std::optional(windowSheet()));
    }

private slots:
    // Done before the first window is made, as the tests compare the French wording of the boxes.
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    void init() {
        createWindow();
        session_ = std::make_unique<ZoneJournalSession>(folder_->path(), *dialogs_, application_->title(),
                                                        [this](const QString& line) {
                                                            // Called from the journal's thread as well as from
                                                            // the test's own.
                                                            const QMutexLocker locker(&reportedMutex_);
                                                            reported_.append(line);
                                                        });
    }

    void cleanup() {
        // The window holds the listener that the session made, so it goes first; the session uses
        // dialogs_, so it goes before destroyWindow().
        window_.reset();
        session_.reset();
        destroyWindow();
        reported_.clear();
    }

    void withoutAJournalNothingIsAsked() {
        start();
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>());
        verifyStartUpStateWith({});
        QVERIFY(!edit("ed_longueur_zr")->isEnabled());
        QVERIFY(!control<QPushButton>("corriger")->isEnabled());
        QCOMPARE(reported(), QStringList());
        verifyKeepsItsJournal();
    }

    void ouiPutsTheZoneBackToBeCorrectedAndExported() {
        QVERIFY(roadbook::writeZoneJournal(journalPath(), kLeftBehind));
        // Scripted ahead, because the offer is made and answered inside start().
        dialogs_->offerAnswers = {true};
        start();
        QCOMPARE(dialogs_->shown,
                 (QList<FakeDialogs::Shown>{{"offer", "fairezr",
                                             "La zone précédente n'a pas été enregistrée (3 repères "
                                             "mesurés). Voulez-vous la reprendre ?"}}));
        verifyStartUpStateWith(kLeftBehind);
        // The correction comes first, as at start-up: its button and the length field are open.
        QVERIFY(edit("ed_longueur_zr")->isEnabled());
        QVERIFY(control<QPushButton>("corriger")->isEnabled());
        // Taking the zone back does not use the journal up: until the export, another kill would
        // still leave it to be offered.
        QCOMPARE(journalOnDisk(), std::optional(kLeftBehind));

        click("corriger");
        const QString zrFile = filePath(QStringLiteral("zone.txt"));
        // The name must be ready before the click, which asks for it at once.
        dialogs_->fileNames = {zrFile};
        click("enregistrerfichier");
        // The true length 2100 over the last measure 2000 gives 1.05. 412 becomes 432.6 and is
        // written 00432, 1375 becomes 1443.75 and is written 01443: fractions are cut, not
        // rounded. The corrected lines come first, then the measured list and the comments, in
        // Latin-1 with CRLF line ends.
        QCOMPARE(fileContent(zrFile),
                 QByteArray("00432 POTEAU\r\n01443 BORNE INCENDIE\r\n02100 rocher \xE0 droite\r\n"
                            "\r\n00412\r\n01375\r\n02000\r\n"
                            "\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xE0 droite\r\n"));
        // Once exported, the zone needs no journal, and the next start has nothing to offer.
        QTRY_VERIFY(!QFile::exists(journalPath()));
    }

    void everyCharacterComesBack() {
        // Covers what a text box or a file format tends to lose: no-break spaces, which
        // QPlainTextEdit::toPlainText() turns into plain ones, empty and blank lines, a last line
        // without its newline, a tab, and a character that takes two UTF-16 units.
        const roadbook::SheetTexts typed{u"\u00A000412\n\n   \n01375"_s,
                                         u"BORNE\u00A0: 12\n\U0001F6A9\n\t\n"_s, "00432\n", u"\u00A02100 "_s};
        QVERIFY(roadbook::writeZoneJournal(journalPath(), typed));
        dialogs_->offerAnswers = {true};
        start();
        QCOMPARE(windowSheet(), typed);
    }

    void nonGivesTheZoneUp() {
        QVERIFY(roadbook::writeZoneJournal(journalPath(), kLeftBehind));
        dialogs_->offerAnswers = {false};
        start();
        QCOMPARE(dialogs_->shown.size(), 1);
        verifyStartUpStateWith({});
        // Waits for the old journal to go before a new one is started, so that the two cannot be
        // confused.
        QTRY_VERIFY(!QFile::exists(journalPath()));
        verifyKeepsItsJournal();
    }

    void theQuestionCountsTheLandmarks_data() {
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("counted");
        QTest::newRow("one") << QStringLiteral("00412\n") << QStringLiteral("1 repère mesuré");
        // Of the lines "00412", "", "   ", "", "01375" and "", three are not empty, so three are
        // counted.
        QTest::newRow("empty lines are not landmarks, spaces are")
            << QStringLiteral("00412\n\n   \n\n01375\n\n") << QStringLiteral("3 repères mesurés");
        // 2500 lines are in the journal, but the question tells 2001.
        QTest::newRow("only the first 2001 lines")
            << QStringLiteral("00412\n").repeated(2500) << QStringLiteral("2001 repères mesurés");
    }

    void theQuestionCountsTheLandmarks() {
        QFETCH(QString, measured);
        QFETCH(QString, counted);
        QVERIFY(roadbook::writeZoneJournal(journalPath(), {measured, "", "", "2100"}));
        // No answer is scripted, as only the wording of the question matters here.
        start();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown.front().text,
                 "La zone précédente n'a pas été enregistrée (" + counted + "). Voulez-vous la reprendre ?");
    }

    void aJournalWithoutALandmarkIsNotOfferedAndGoes() {
        // As earlier versions kept one for the length field alone: "(0 repère mesuré)".
        QVERIFY(roadbook::writeZoneJournal(journalPath(), {"\n\n", "POTEAU\n", "", "2100"}));
        start();
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>());
        verifyStartUpStateWith({});
        QTRY_VERIFY(!QFile::exists(journalPath()));
    }

    void aDamagedJournalIsToldOfAndSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("le fichier est vide");
        QTest::newRow("cut before the first landmark") << roadbook::zoneJournalBytes(kLeftBehind).first(20)
                                                       << QStringLiteral("le fichier est incomplet ou abîmé");
        // Told apart from damage: the reason names both the version found and the one that can be
        // read.
        QTest::newRow("another version")
            << QByteArray(R"({"format": "FAIREZR zone journal", "version": 2, "zones": []})")
            << QStringLiteral("le journal est de la version 2, ce programme lit la version 1");
        QTest::newRow("not the format")
            << QByteArray("00432 POTEAU\r\n") << QStringLiteral("le fichier est incomplet ou abîmé");
    }

    void aDamagedJournalIsToldOfAndSetAside() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        leaveJournal(bytes);
        start();
        const QString setAside = journalPath() + ".illisible";
        QCOMPARE(dialogs_->shown,
                 (QList<FakeDialogs::Shown>{{"message", "fairezr",
                                             "La zone précédente n'a pas pu être relue : " + reason +
                                                 ".\nLe journal est gardé sous le nom « " +
                                                 QDir::toNativeSeparators(setAside) + " »."}}));
        // Set aside byte for byte, whatever the damage.
        QCOMPARE(fileContent(setAside), bytes);
        verifyStartUpStateWith({});
        verifyKeepsItsJournal();
        // Looked at again after a new journal has been written, which must not touch the file set
        // aside.
        QCOMPARE(fileContent(setAside), bytes);
    }

    void aDamagedJournalGivesBackWhatCanStillBeRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<roadbook::SheetTexts>("salvaged");
        QTest::addColumn<QString>("counted");
        const QByteArray whole = roadbook::zoneJournalBytes(kLeftBehind);
        // The cut falls just after "POTEAU\n": the measured list is whole, one comment is left,
        // and the corrected list and the length, which come later in the file, are empty.
        QTest::newRow("cut inside the comments")
            << whole.first(whole.indexOf("BORNE"))
            << roadbook::SheetTexts{kLeftBehind.measuredList, "POTEAU\n", "", ""}
            << QStringLiteral("3 repères mesurés");
        // Leaves "013" of "01375". The unfinished line is dropped, for it would otherwise pass for
        // a landmark at 13.
        QTest::newRow("cut inside the measured list")
            << whole.first(whole.indexOf("01375") + 3) << roadbook::SheetTexts{"00412\n", "", "", ""}
            << QStringLiteral("1 repère mesuré");
        // 0xFF never occurs in UTF-8. It comes back as U+FFFD, and the rest of the sheet, the
        // length included, is kept.
        QByteArray badByte = whole;
        badByte.replace("rocher", "roch\xFF"
                                  "r");
        roadbook::SheetTexts replaced = kLeftBehind;
        replaced.commentList.replace(u"rocher"_s, u"roch\uFFFDr"_s);
        QTest::newRow("a byte that is not UTF-8 in a comment")
            << badByte << replaced << QStringLiteral("3 repères mesurés");
    }

    void aDamagedJournalGivesBackWhatCanStillBeRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(roadbook::SheetTexts, salvaged);
        QFETCH(QString, counted);
        leaveJournal(bytes);
        dialogs_->offerAnswers = {true};
        start();
        const QString setAside = journalPath() + ".illisible";
        // The order counts: the damage is told first, then what was saved is offered.
        QCOMPARE(
            dialogs_->shown,
            (QList<FakeDialogs::Shown>{
                {"message", "fairezr",
                 "La zone précédente n'a pu être relue qu'en partie : le fichier est incomplet ou abîmé.\n"
                 "Le journal est gardé sous le nom « " +
                     QDir::toNativeSeparators(setAside) + " »."},
                {"offer", "fairezr",
                 "La zone précédente n'a pas été enregistrée (" + counted +
                     "). Voulez-vous la reprendre ?"}}));
        verifyStartUpStateWith(salvaged);
        // Kept again at once under the journal's own name; the damaged file stays as it was.
        QTRY_COMPARE(journalOnDisk(), std::optional(salvaged));
        QCOMPARE(fileContent(setAside), bytes);
    }

    void nonGivesUpWhatADamagedJournalGaveBackAndKeepsTheFile() {
        // These 60 bytes still hold a landmark; with none to give back, the message would come
        // without an offer.
        const QByteArray cut = roadbook::zoneJournalBytes(kLeftBehind).first(60);
        leaveJournal(cut);
        dialogs_->offerAnswers = {false};
        start();
        QCOMPARE(dialogs_->shown.size(), 2);
        verifyStartUpStateWith({});
        QCOMPARE(fileContent(journalPath() + ".illisible"), cut);
        verifyKeepsItsJournal();
    }

    void temporaryFilesThatAKilledRunLeftAreRemoved() {
        const QString left = filePath("zone-journal.json.fairezr-Ab12Cd.tmp");
        const QString young = filePath("zone-journal.json.fairezr-Xy34Zt.tmp");
        for (const QString& path : {left, young}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One file is an hour old, the other a minute: only the old one goes, since a recent
            // one may still be in use. setFileTime() needs the file open.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(path == left ? -3600 : -60),
                                     QFileDevice::FileModificationTime));
        }
        start();
        // Checked without polling: the removal is over when start() returns.
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(young));
    }

    void aLockThatTheDiskRefusesStillOffersTheZoneAndIsTriedAgain() {
        // A folder that holds something stands where the lock file belongs: the system will not
        // make the file until it is gone.
        const QString lockPath = roadbook::zoneJournalLockPath(folder_->path());
        QVERIFY(QDir().mkpath(lockPath + "/dedans"));
        QVERIFY(roadbook::writeZoneJournal(journalPath(), kLeftBehind));
        dialogs_->offerAnswers = {true};
        start();
        QCOMPARE(windowSheet(), kLeftBehind);
        // The offer, then the message that the zone is not protected; the second may come from the
        // journal's thread.
        QTRY_COMPARE(shownBoxes().size(), 2);
        // With the system's own words for what stopped it, none of the program's.
        std::error_code notEmpty;
        // Tries the same impossible removal, which fails and changes nothing, to get the system's
        // wording for the expected text.
        std::filesystem::remove(QFileInfo(lockPath).filesystemAbsoluteFilePath(), notEmpty);
        QCOMPARE(dialogs_->shown.back(),
                 (FakeDialogs::Shown{"message", "fairezr",
                                     ZoneJournalSession::unkeptZoneText(
                                         folder_->path(), QString::fromStdString(notEmpty.message()))}));
        QVERIFY(!dialogs_->shown.back().text.contains(lockPath));
        QVERIFY(dialogs_->shown.back().text.startsWith(
            u"La zone en cours n'est pas protégée contre un plantage : le journal de zone ne peut pas être "
            u"écrit "
            "dans « "_s));
        QCOMPARE(reported().size(), 1);
        QVERIFY2(reported().front().contains(" cannot be kept, its lock cannot be taken: "_L1),
                 qPrintable(reported().front()));

        QVERIFY(QDir(lockPath).removeRecursively());
        // With the obstacle gone, the next change of the sheet takes the lock and writes the
        // journal, with no further box.
        captureAndValidate(480, QStringLiteral("PONT"));
        QTRY_COMPARE(journalOnDisk(), std::optional(windowSheet()));
        QCOMPARE(shownBoxes().size(), 2);
    }

    void aZoneThatCannotBeKeptIsToldOfOnceInTheRun() {
        start();
        // A folder where the journal belongs: no file can take its place.
        QVERIFY(QDir().mkpath(journalPath()));
        captureAndValidate(412, QStringLiteral("POTEAU"));
        QTRY_COMPARE(shownBoxes().size(), 1);
        QCOMPARE(dialogs_->shown.front().kind, QStringLiteral("message"));
        QVERIFY(dialogs_->shown.front().text.startsWith(
            u"La zone en cours n'est pas protégée contre un plantage : le journal de zone ne peut pas être "
            u"écrit "
            "dans « "_s));
        QVERIFY(dialogs_->shown.front().text.endsWith(
            u"Le programme réessaie à chaque changement de la zone."_s));
        QTRY_COMPARE(reported().size(), 1);

        // Kept again once the disk allows, and told again only on standard error when it fails anew.
        QVERIFY(QDir().rmdir(journalPath()));
        captureAndValidate(1375, QStringLiteral("BORNE"));
        QTRY_COMPARE(journalOnDisk(), std::optional(windowSheet()));
        // The file has to go before a folder can take its name, which makes the next write fail
        // again.
        QVERIFY(QFile::remove(journalPath()));
        QVERIFY(QDir().mkpath(journalPath()));
        captureAndValidate(2000, QStringLiteral("PONT"));
        QTRY_COMPARE(reported().size(), 2);
        // Two failures give two lines on standard error but a single box.
        QCOMPARE(shownBoxes().size(), 1);
    }

    void aSecondProgramLeavesTheFirstOnesJournalAloneAndSaysSo() {
        // Held by the test itself in the place of another program, until the test ends.
        roadbook::ZoneJournalLock first(roadbook::zoneJournalLockPath(folder_->path()));
        QVERIFY(first.take());
        const QByteArray firstOnes = roadbook::zoneJournalBytes(kLeftBehind);
        leaveJournal(firstOnes);
        start();
        // The journal holds three landmarks, yet no offer is made: the zone belongs to the program
        // that has the lock.
        QCOMPARE(dialogs_->shown,
                 (QList<FakeDialogs::Shown>{
                     {"message", "fairezr",
                      "Une autre fenêtre FAIREZR garde déjà le journal de zone : la zone mesurée dans cette "
                      "fenêtre n'est pas protégée contre un plantage."}}));
        QCOMPARE(reported().size(), 1);
        QVERIFY2(
            reported().front().startsWith("fairezr: another running program keeps the zone journal in "_L1),
            qPrintable(reported().front()));
        captureAndValidate(480, QStringLiteral("PONT"));
        // Answers the question asked on closing with a zone not yet saved.
        dialogs_->quitAnswers = {true};
        QVERIFY(window_->close());
        // Nothing is expected to change, so there is nothing to poll for: this leaves time for a
        // stray write or removal to show.
        QTest::qWait(100);
        QCOMPARE(fileContent(journalPath()), firstOnes);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after it, or the program
// does not link.
QTEST_MAIN(ZoneJournalSessionTest)
#include "zone_journal_session_test.moc"
