/*
 * Checks that the zone journal on disk follows the sheet in the main window. The window tells its
 * listener, the ZoneJournalKeeper, of validations, corrections, exports and zones given up, and
 * the keeper has a ZoneJournalWriter write or remove the file. Those events act at once, while
 * edits typed by hand are gathered into one later write. The tests press the real buttons through
 * MainWindowRig, then compare the journal read back from disk with the sheet.
 */
#include "app/french_user_interface.h"
#include "app/sheet_box_text.h"
#include "app/zone_journal_keeper.h"
#include "tests/app/main_window_rig.h"

#include <QTest>

// What the window tells its sheet listener, with the measured and corrected lists as they are
// at that moment.
class RecordingListener final : public SheetListener {
public:
    explicit RecordingListener(const SheetControls& controls) : controls_(controls) {}

    void landmarkValidated() override { record(QStringLiteral("validated")); }
    void distancesCorrected() override { record(QStringLiteral("corrected")); }
    void zoneExported() override { record(QStringLiteral("exported")); }
    void zoneGivenUp() override { record(QStringLiteral("given up")); }

    QStringList told;

private:
    // Reads both lists at the moment of the call, so an entry shows how far the handler had got:
    // "exported [] []" means that the sheet was emptied before the listener was told.
    void record(const QString& what) {
        told.append(QStringLiteral("%1 [%2] [%3]")
                        .arg(what, sheetText(*controls_.measuredList), sheetText(*controls_.correctedList)));
    }

    SheetControls controls_;
};

// When the window writes its zone journal and when the journal goes, through the real buttons,
// with the journal written by the real writer into a folder of the test's own.
class ZoneJournalKeeperTest : public QObject, protected MainWindowRig {
    Q_OBJECT

private:
    std::unique_ptr<roadbook::ZoneJournalLock> lock_;
    std::unique_ptr<roadbook::ZoneJournalWriter> writer_;
    std::unique_ptr<ZoneJournalKeeper> keeper_;
    // Lines the writer reported during a test. cleanup() requires that there are none, so a test
    // that is meant to make the writer report something cannot use this fixture as it is.
    QStringList reported_;

    // The journal once the writer has done all it was given.
    std::optional<roadbook::SheetTexts> journal() {
        writer_->waitUntilDone();
        return journalOnDisk();
    }

    // Three landmarks, the true length, and the correction.
    void correctedZone() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        captureAndValidate(1375, QStringLiteral("BORNE INCENDIE"));
        captureAndValidate(2000, QStringLiteral("rocher à droite"));
        edit("ed_longueur_zr")->setText(QStringLiteral("2100"));
        click("corriger");
    }

private slots:
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    // Each object is built from the ones before it: the writer takes the lock, the keeper takes
    // the window's controls and the writer, and the window is told of the keeper last.
    void init() {
        createWindow();
        lock_ = std::make_unique<roadbook::ZoneJournalLock>(roadbook::zoneJournalLockPath(folder_->path()));
        writer_ = std::make_unique<roadbook::ZoneJournalWriter>(
            journalPath(), *lock_, [this](const QString& line, const QString&) { reported_.append(line); });
        keeper_ = std::make_unique<ZoneJournalKeeper>(window_->sheetControls(), *writer_);
        window_->setSheetListener(keeper_.get());
    }

    // Takes things down with the window first, since it holds a plain pointer to the keeper as its
    // listener. The keeper then goes before the writer it uses, and the writer before its lock.
    void cleanup() {
        QVERIFY2(reported_.isEmpty(), qPrintable(reported_.join(u'\n')));
        window_.reset();
        keeper_.reset();
        writer_.reset();
        lock_.reset();
        destroyWindow();
        reported_.clear();
    }

    void theWindowTellsItsListenerOnceEachHandlerIsDone() {
        RecordingListener recording(window_->sheetControls());
        window_->setSheetListener(&recording);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        correctedZone();
        // One answer for each of the three exports below: the dialog is cancelled, the file lies
        // in a folder that does not exist, and the last one succeeds. Only the third may add an
        // entry.
        dialogs_->fileNames = {std::nullopt, filePath(QStringLiteral("absent/zone.txt")),
                               filePath(QStringLiteral("zone.txt"))};
        for (int exportTry = 0; exportTry < 3; ++exportTry) {
            click("enregistrerfichier");
        }
        dialogs_->quitAnswers = {true};
        QVERIFY(window_->close());
        // The recording listener is local, so the keeper is put back before it goes, and before
        // the comparison, which leaves the function if it fails.
        window_->setSheetListener(keeper_.get());
        // A cancelled export and a failed one change nothing, and tell nothing.
        QCOMPARE(recording.told, (QStringList{
                                     "validated [00412\n] []",
                                     "validated [00412\n01375\n] []",
                                     "validated [00412\n01375\n02000\n] []",
                                     "corrected [00412\n01375\n02000\n] [00432\n01443\n02100\n]",
                                     "exported [] []",
                                     "given up [] []",
                                 }));
    }

    void nothingIsWrittenWhileTheSheetIsEmpty() {
        // Captures a distance without validating it, so the measured list stays empty and there is
        // no zone to keep.
        click("Button1");
        click("apropos");
        QCOMPARE(journal(), std::nullopt);
        QVERIFY(!QFile::exists(journalPath()));
    }

    void eachValidationIsWrittenAtOnce() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        QCOMPARE(journal(), (roadbook::SheetTexts{"00412\n", "POTEAU\n", "", ""}));
        // A landmark without a comment still adds an empty line, which keeps the two lists in
        // step: the second distance has the second comment line.
        captureAndValidate(1375, QString());
        QCOMPARE(journal(), (roadbook::SheetTexts{"00412\n01375\n", "POTEAU\n\n", "", ""}));
    }

    void eachCorrectionIsWrittenAtOnce() {
        correctedZone();
        QCOMPARE(journal(),
                 (roadbook::SheetTexts{"00412\n01375\n02000\n", "POTEAU\nBORNE INCENDIE\nrocher à droite\n",
                                       "00432\n01443\n02100\n", "2100"}));
        // A failed correction leaves its message, and the journal follows what it left.
        edit("ed_longueur_zr")->setText(QStringLiteral("2100 m"));
        click("corriger");
        QCOMPARE(journal(), windowSheet());
        QCOMPARE(journal()->trueLength, QStringLiteral("2100 m"));
    }

    void handEditsAreGatheredIntoOneLaterWrite() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        // What the validation wrote. It is the yardstick for seeing that typing has not yet
        // changed the journal.
        const std::optional<roadbook::SheetTexts> validated = journal();
        QPlainTextEdit* comments = memo("Memo2");
        comments->setFocus();
        // Validation left a line break after POTEAU, so the cursor lands on an empty second line
        // and the typing starts a new comment.
        comments->moveCursor(QTextCursor::End);
        // QTextDocument::toPlainText() turns a no-break space into a plain one, so a sheet read
        // that way would not match the text expected below.
        QTest::keyClicks(comments, QStringLiteral("BORNE\u00A0:"));
        QTest::keyClick(comments, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(comments, QStringLiteral("12"));
        // Compared straight after the typing, before the gathering is over: the journal must still
        // be the one from the validation.
        QCOMPARE(journal(), validated);

        QTRY_COMPARE(journal(), windowSheet());
        // Every character as typed: the no-break space, and the line break Shift+Enter makes.
        QCOMPARE(journal()->commentList, QStringLiteral("POTEAU\nBORNE\u00A0:\n12"));
    }

    void theLengthFieldIsKeptToo() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        QTest::keyClicks(edit("ed_longueur_zr"), QStringLiteral("2100"));
        QTRY_COMPARE(journal(), (roadbook::SheetTexts{"00412\n", "POTEAU\n", "", "2100"}));
    }

    void theLengthAloneKeepsNoJournal() {
        click("Button1");
        QTest::keyClicks(edit("ed_longueur_zr"), QStringLiteral("2100"));
        // That nothing is written cannot be polled for, so the test lets a whole gathering pass,
        // with a margin, before it looks.
        QTest::qWait(ZoneJournalKeeper::kGatheringMilliseconds + 200);
        QCOMPARE(journal(), std::nullopt);
        QVERIFY(!QFile::exists(journalPath()));
    }

    void aSheetWithoutALandmarkTakesTheJournalAway() {
        captureAndValidate(412, QStringLiteral("POTEAU"));
        // Shows that there is a journal to begin with; without this, its absence below would prove
        // nothing.
        QVERIFY(journal());
        // The comment is left, but a sheet without a measured landmark holds no zone.
        memo("Memo1")->clear();
        QTRY_VERIFY(!QFile::exists(journalPath()));
    }

    void emptyingTheThreeListsByHandTakesTheJournalAwayWhateverTheLengthHolds() {
        correctedZone();
        QVERIFY(journal());
        // The measured list is emptied last, so the sheet holds a zone until the final deletion.
        // The keys go through the editors as an operator's would, and no button is pressed.
        for (const char* name : {"Memo3", "Memo2", "Memo1"}) {
            memo(name)->selectAll();
            QTest::keyClick(memo(name), Qt::Key_Delete);
        }
        QCOMPARE(edit("ed_longueur_zr")->text(), QStringLiteral("2100"));
        QTRY_VERIFY(!QFile::exists(journalPath()));
        // Typing the next zone's length keeps none either.
        edit("ed_longueur_zr")->setText(QStringLiteral("4500"));
        QTest::qWait(ZoneJournalKeeper::kGatheringMilliseconds + 200);
        QCOMPARE(journal(), std::nullopt);
    }

    void exportDecides_data() {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("fileName"); // empty: the dialog is cancelled
        QTest::newRow("saved: the zone is safe, the journal goes") << true << QStringLiteral("zone.txt");
        QTest::newRow("cancelled: the journal stays") << false << QString();
        QTest::newRow("failed: the journal stays") << false << QStringLiteral("absent/zone.txt");
    }

    void exportDecides() {
        QFETCH(bool, saved);
        QFETCH(QString, fileName);
        correctedZone();
        // Taken before the export, because a successful one empties the lists and there would be
        // nothing left to compare with.
        const roadbook::SheetTexts corrected = windowSheet();
        dialogs_->fileNames = {fileName.isEmpty() ? std::nullopt : std::optional(filePath(fileName))};
        click("enregistrerfichier");
        // The export file is there exactly when the journal is not: the zone is in one place or
        // the other after each outcome.
        QCOMPARE(QFile::exists(filePath(QStringLiteral("zone.txt"))), saved);
        QCOMPARE(journal(), saved ? std::nullopt : std::optional(corrected));
        // The length field keeps its text for the next zone, and keeps no journal by itself.
        QCOMPARE(edit("ed_longueur_zr")->text(), QStringLiteral("2100"));
        // A write still being gathered when the button was pressed would come out in this time. It
        // must neither bring back a journal that was removed nor change one that stayed.
        QTest::qWait(ZoneJournalKeeper::kGatheringMilliseconds + 200);
        QCOMPARE(journal(), saved ? std::nullopt : std::optional(corrected));
    }

    void closeQuestionDecides_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Oui: the zone is given up, the journal goes") << true;
        QTest::newRow("Non: the journal stays") << false;
    }

    void closeQuestionDecides() {
        QFETCH(bool, answer);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        captureAndValidate(412, QStringLiteral("POTEAU"));
        // A hand edit just before closing leaves a write still to come. With "Oui" it must not
        // bring the journal back; with "Non" it must still reach the disk.
        memo("Memo2")->appendPlainText(QStringLiteral("tapé à la main"));
        dialogs_->quitAnswers = {answer};
        QCOMPARE(window_->close(), answer);
        // This looks at the file directly and not through journal(), which waits for the writer
        // and would hide a removal that came too late.
        if (answer) {
            // Gone before close() returns: the program may end at once.
            QVERIFY(!QFile::exists(journalPath()));
        } else {
            // The window stays open and the edit is still being gathered, so the loop has to run
            // before the journal matches the sheet.
            QTRY_COMPARE(journal(), std::optional(windowSheet()));
        }
    }
};

// Needs a full application, since the tests show the window and type into its fields.
QTEST_MAIN(ZoneJournalKeeperTest)
#include "zone_journal_keeper_test.moc"
