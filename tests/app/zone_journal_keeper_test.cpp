#include "app/french_user_interface.h"
#include "app/sheet_box_text.h"
#include "app/zone_journal_keeper.h"
#include "tests/app/zone_journal_rig.h"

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
    void record(const QString& what) {
        told.append(QStringLiteral("%1 [%2] [%3]")
                        .arg(what, sheetText(*controls_.measuredList), sheetText(*controls_.correctedList)));
    }

    SheetControls controls_;
};

// When the window writes its zone journal and when the journal goes, through the real buttons,
// with the journal written by the real writer into a folder of the test's own.
class ZoneJournalKeeperTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZoneJournalRig> rig_;
    std::unique_ptr<roadbook::ZoneJournalLock> lock_;
    std::unique_ptr<roadbook::ZoneJournalWriter> writer_;
    std::unique_ptr<ZoneJournalKeeper> keeper_;
    QStringList reported_;

    // The journal once the writer has done all it was given.
    std::optional<roadbook::SheetTexts> journal() {
        writer_->waitUntilDone();
        return rig_->journal();
    }

    // Three landmarks, the true length, and the correction.
    void correctedZone() {
        rig_->landmark(412, QStringLiteral("POTEAU"));
        rig_->landmark(1375, QStringLiteral("BORNE INCENDIE"));
        rig_->landmark(2000, QStringLiteral("rocher à droite"));
        rig_->field("ed_longueur_zr")->setText(QStringLiteral("2100"));
        rig_->click("corriger");
    }

private slots:
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    void init() {
        rig_ = std::make_unique<ZoneJournalRig>();
        lock_ =
            std::make_unique<roadbook::ZoneJournalLock>(roadbook::zoneJournalLockPath(rig_->folder.path()));
        writer_ = std::make_unique<roadbook::ZoneJournalWriter>(
            rig_->journalPath(), *lock_,
            [this](const QString& line, const QString&) { reported_.append(line); });
        keeper_ = std::make_unique<ZoneJournalKeeper>(rig_->window->sheetControls(), *writer_);
        rig_->window->setSheetListener(keeper_.get());
    }

    void cleanup() {
        QVERIFY2(reported_.isEmpty(), qPrintable(reported_.join(u'\n')));
        rig_->window.reset();
        keeper_.reset();
        writer_.reset();
        lock_.reset();
        rig_.reset();
        reported_.clear();
    }

    void theWindowTellsItsListenerOnceEachHandlerIsDone() {
        RecordingListener recording(rig_->window->sheetControls());
        rig_->window->setSheetListener(&recording);
        rig_->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig_->window.get()));
        correctedZone();
        rig_->dialogs.fileNames = {std::nullopt, rig_->folder.filePath(QStringLiteral("absent/zone.txt")),
                                   rig_->folder.filePath(QStringLiteral("zone.txt"))};
        for (int exportTry = 0; exportTry < 3; ++exportTry) {
            rig_->click("enregistrerfichier");
        }
        rig_->dialogs.quitAnswers = {true};
        QVERIFY(rig_->window->close());
        rig_->window->setSheetListener(keeper_.get());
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
        rig_->click("Button1");
        rig_->click("apropos");
        QCOMPARE(journal(), std::nullopt);
        QVERIFY(!QFile::exists(rig_->journalPath()));
    }

    void eachValidationIsWrittenAtOnce() {
        rig_->landmark(412, QStringLiteral("POTEAU"));
        QCOMPARE(journal(), (roadbook::SheetTexts{"00412\n", "POTEAU\n", "", ""}));
        rig_->landmark(1375, QString());
        QCOMPARE(journal(), (roadbook::SheetTexts{"00412\n01375\n", "POTEAU\n\n", "", ""}));
    }

    void eachCorrectionIsWrittenAtOnce() {
        correctedZone();
        QCOMPARE(journal(),
                 (roadbook::SheetTexts{"00412\n01375\n02000\n", "POTEAU\nBORNE INCENDIE\nrocher à droite\n",
                                       "00432\n01443\n02100\n", "2100"}));
        // A failed correction leaves its message, and the journal follows what it left.
        rig_->field("ed_longueur_zr")->setText(QStringLiteral("2100 m"));
        rig_->click("corriger");
        QCOMPARE(journal(), rig_->windowSheet());
        QCOMPARE(journal()->trueLength, QStringLiteral("2100 m"));
    }

    void handEditsAreGatheredIntoOneLaterWrite() {
        rig_->landmark(412, QStringLiteral("POTEAU"));
        const std::optional<roadbook::SheetTexts> validated = journal();
        QPlainTextEdit* comments = rig_->list("Memo2");
        comments->setFocus();
        comments->moveCursor(QTextCursor::End);
        QTest::keyClicks(comments, QStringLiteral("BORNE\u00A0:"));
        QTest::keyClick(comments, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(comments, QStringLiteral("12"));
        QCOMPARE(journal(), validated);

        QTRY_COMPARE(journal(), rig_->windowSheet());
        // Every character as typed: the no-break space, and the line break Shift+Enter makes.
        QCOMPARE(journal()->commentList, QStringLiteral("POTEAU\nBORNE\u00A0:\n12"));
    }

    void theLengthFieldIsKeptToo() {
        rig_->landmark(412, QStringLiteral("POTEAU"));
        QTest::keyClicks(rig_->field("ed_longueur_zr"), QStringLiteral("2100"));
        QTRY_COMPARE(journal(), (roadbook::SheetTexts{"00412\n", "POTEAU\n", "", "2100"}));
    }

    void theLengthAloneKeepsNoJournal() {
        rig_->click("Button1");
        QTest::keyClicks(rig_->field("ed_longueur_zr"), QStringLiteral("2100"));
        QTest::qWait(ZoneJournalKeeper::kGatheringMilliseconds + 200);
        QCOMPARE(journal(), std::nullopt);
        QVERIFY(!QFile::exists(rig_->journalPath()));
    }

    void aSheetWithoutALandmarkTakesTheJournalAway() {
        rig_->landmark(412, QStringLiteral("POTEAU"));
        QVERIFY(journal());
        // The comment is left, but a sheet without a measured landmark holds no zone.
        rig_->list("Memo1")->clear();
        QTRY_VERIFY(!QFile::exists(rig_->journalPath()));
    }

    void emptyingTheThreeListsByHandTakesTheJournalAwayWhateverTheLengthHolds() {
        correctedZone();
        QVERIFY(journal());
        for (const char* name : {"Memo3", "Memo2", "Memo1"}) {
            rig_->list(name)->selectAll();
            QTest::keyClick(rig_->list(name), Qt::Key_Delete);
        }
        QCOMPARE(rig_->field("ed_longueur_zr")->text(), QStringLiteral("2100"));
        QTRY_VERIFY(!QFile::exists(rig_->journalPath()));
        // Typing the next zone's length keeps none either.
        rig_->field("ed_longueur_zr")->setText(QStringLiteral("4500"));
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
        const roadbook::SheetTexts corrected = rig_->windowSheet();
        rig_->dialogs.fileNames = {fileName.isEmpty() ? std::nullopt
                                                      : std::optional(rig_->folder.filePath(fileName))};
        rig_->click("enregistrerfichier");
        QCOMPARE(QFile::exists(rig_->folder.filePath(QStringLiteral("zone.txt"))), saved);
        QCOMPARE(journal(), saved ? std::nullopt : std::optional(corrected));
        // The length field keeps its text for the next zone, and keeps no journal by itself.
        QCOMPARE(rig_->field("ed_longueur_zr")->text(), QStringLiteral("2100"));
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
        rig_->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig_->window.get()));
        rig_->landmark(412, QStringLiteral("POTEAU"));
        rig_->list("Memo2")->appendPlainText(QStringLiteral("tapé à la main"));
        rig_->dialogs.quitAnswers = {answer};
        QCOMPARE(rig_->window->close(), answer);
        if (answer) {
            // Gone before close() returns: the program may end at once.
            QVERIFY(!QFile::exists(rig_->journalPath()));
        } else {
            QTRY_COMPARE(journal(), std::optional(rig_->windowSheet()));
        }
    }
};

QTEST_MAIN(ZoneJournalKeeperTest)
#include "zone_journal_keeper_test.moc"
