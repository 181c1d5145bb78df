#include "app/french_user_interface.h"
#include "app/zone_journal_keeper.h"
#include "tests/app/zone_journal_rig.h"

#include <QTest>

// When the window writes its zone journal and when the journal goes, through the real buttons,
// with the journal written by the real writer into a folder of the test's own.
class ZoneJournalKeeperTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZoneJournalRig> rig_;
    std::unique_ptr<roadbook::ZoneJournalWriter> writer_;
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
        writer_ = std::make_unique<roadbook::ZoneJournalWriter>(
            rig_->journalPath(), [this](const QString& line) { reported_.append(line); });
        rig_->window->keepJournal(*writer_);
    }

    void cleanup() {
        QVERIFY2(reported_.isEmpty(), qPrintable(reported_.join(u'\n')));
        rig_->window.reset();
        writer_.reset();
        rig_.reset();
        reported_.clear();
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
        rig_->click("Button1");
        QTest::keyClicks(rig_->field("ed_longueur_zr"), QStringLiteral("2100"));
        QTRY_COMPARE(journal(), (roadbook::SheetTexts{"", "", "", "2100"}));
    }

    void aSheetEmptiedByHandTakesTheJournalAway() {
        rig_->landmark(412, QStringLiteral("POTEAU"));
        QVERIFY(journal());
        rig_->list("Memo1")->clear();
        QTRY_COMPARE(journal(), (roadbook::SheetTexts{"", "POTEAU\n", "", ""}));
        rig_->list("Memo2")->selectAll();
        QTest::keyClick(rig_->list("Memo2"), Qt::Key_Delete);
        QTRY_VERIFY(!QFile::exists(rig_->journalPath()));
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
