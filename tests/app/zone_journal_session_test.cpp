#include "app/french_user_interface.h"
#include "app/zone_journal_session.h"
#include "roadbook/zone_journal_lock.h"
#include "tests/app/zone_journal_rig.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

// A zone left behind by a run that was killed is offered back at start, put back exactly, and
// exported as if nothing had happened; a damaged journal is told of and set aside; a second
// program leaves the first one's journal alone.
class ZoneJournalSessionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZoneJournalRig> rig_;
    std::unique_ptr<ZoneJournalSession> session_;
    QStringList reported_;

    // The killed run's zone: three landmarks validated, one comment edited by hand with a
    // no-break space, and the true length typed, not yet corrected.
    const roadbook::SheetTexts kLeftBehind{"00412\n01375\n02000\n",
                                           u"POTEAU\nBORNE INCENDIE\nrocher à droite\n"_s, "", "2100"};

    void leaveJournal(const QByteArray& bytes) {
        QFile file(rig_->journalPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    void start() { session_->start(*rig_->window, rig_->dialogs, rig_->application.title()); }

    QByteArray fileContent(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    void verifyStartUpStateWith(const roadbook::SheetTexts& sheet) {
        QCOMPARE(rig_->windowSheet(), sheet);
        QCOMPARE(rig_->window->landmarkCount(), 0);
        QCOMPARE(rig_->control<QLabel>("lab_repere")->text(), QStringLiteral("....."));
        QVERIFY(!rig_->field("commentaire")->isEnabled());
        QVERIFY(!rig_->control<QPushButton>("VALIDER")->isEnabled());
        QVERIFY(!rig_->control<QPushButton>("enregistrerfichier")->isEnabled());
        QVERIFY(rig_->control<QPushButton>("Button1")->isEnabled());
        QVERIFY(rig_->control<QCheckBox>("CheckBox1")->isChecked());
    }

    // The window writes its own journal from now on.
    void verifyKeepsItsJournal() {
        rig_->landmark(480, QStringLiteral("PONT"));
        QTRY_COMPARE(rig_->journal(), std::optional(rig_->windowSheet()));
    }

private slots:
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    void init() {
        rig_ = std::make_unique<ZoneJournalRig>();
        session_ = std::make_unique<ZoneJournalSession>(
            rig_->folder.path(), [this](const QString& line) { reported_.append(line); });
    }

    void cleanup() {
        rig_->window.reset();
        session_.reset();
        rig_.reset();
        reported_.clear();
    }

    void withoutAJournalNothingIsAsked() {
        start();
        QCOMPARE(rig_->dialogs.shown, QList<FakeDialogs::Shown>());
        verifyStartUpStateWith({});
        QVERIFY(!rig_->field("ed_longueur_zr")->isEnabled());
        QVERIFY(!rig_->control<QPushButton>("corriger")->isEnabled());
        QCOMPARE(reported_, QStringList());
        verifyKeepsItsJournal();
    }

    void ouiPutsTheZoneBackToBeCorrectedAndExported() {
        QCOMPARE(roadbook::writeZoneJournal(rig_->journalPath(), kLeftBehind), std::nullopt);
        rig_->dialogs.offerAnswers = {true};
        start();
        QCOMPARE(rig_->dialogs.shown,
                 (QList<FakeDialogs::Shown>{{"offer", "fairezr",
                                             "La zone précédente n'a pas été enregistrée (3 repères "
                                             "mesurés). Voulez-vous la reprendre ?"}}));
        verifyStartUpStateWith(kLeftBehind);
        // The correction comes first, as at start-up: its button and the length field are open.
        QVERIFY(rig_->field("ed_longueur_zr")->isEnabled());
        QVERIFY(rig_->control<QPushButton>("corriger")->isEnabled());
        QCOMPARE(rig_->journal(), std::optional(kLeftBehind));

        rig_->click("corriger");
        const QString zrFile = rig_->folder.filePath(QStringLiteral("zone.txt"));
        rig_->dialogs.fileNames = {zrFile};
        rig_->click("enregistrerfichier");
        QCOMPARE(fileContent(zrFile),
                 QByteArray("00432 POTEAU\r\n01443 BORNE INCENDIE\r\n02100 rocher \xE0 droite\r\n"
                            "\r\n00412\r\n01375\r\n02000\r\n"
                            "\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xE0 droite\r\n"));
        QTRY_VERIFY(!QFile::exists(rig_->journalPath()));
    }

    void everyCharacterComesBack() {
        const roadbook::SheetTexts typed{u"\u00A000412\n\n   \n01375"_s,
                                         u"BORNE\u00A0: 12\n\U0001F6A9\n\t\n"_s, "00432\n", u"\u00A02100 "_s};
        QCOMPARE(roadbook::writeZoneJournal(rig_->journalPath(), typed), std::nullopt);
        rig_->dialogs.offerAnswers = {true};
        start();
        QCOMPARE(rig_->windowSheet(), typed);
    }

    void nonGivesTheZoneUp() {
        QCOMPARE(roadbook::writeZoneJournal(rig_->journalPath(), kLeftBehind), std::nullopt);
        rig_->dialogs.offerAnswers = {false};
        start();
        QCOMPARE(rig_->dialogs.shown.size(), 1);
        verifyStartUpStateWith({});
        QVERIFY(!QFile::exists(rig_->journalPath()));
        verifyKeepsItsJournal();
    }

    void theQuestionCountsTheLandmarks_data() {
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("counted");
        QTest::newRow("none") << QString() << QStringLiteral("0 repère mesuré");
        QTest::newRow("one") << QStringLiteral("00412\n") << QStringLiteral("1 repère mesuré");
        QTest::newRow("empty lines are not landmarks, spaces are")
            << QStringLiteral("00412\n\n   \n\n01375\n\n") << QStringLiteral("3 repères mesurés");
        QTest::newRow("only the first 2001 lines")
            << QStringLiteral("00412\n").repeated(2500) << QStringLiteral("2001 repères mesurés");
    }

    void theQuestionCountsTheLandmarks() {
        QFETCH(QString, measured);
        QFETCH(QString, counted);
        QCOMPARE(roadbook::writeZoneJournal(rig_->journalPath(), {measured, "", "", "2100"}), std::nullopt);
        start();
        QCOMPARE(rig_->dialogs.shown.size(), 1);
        QCOMPARE(rig_->dialogs.shown.front().text,
                 "La zone précédente n'a pas été enregistrée (" + counted + "). Voulez-vous la reprendre ?");
    }

    void aDamagedJournalIsToldOfAndSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("le fichier est vide");
        QTest::newRow("cut short") << roadbook::zoneJournalBytes(kLeftBehind).first(90)
                                   << QStringLiteral("le fichier est incomplet ou abîmé");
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
        const QString setAside = rig_->journalPath() + ".illisible";
        QCOMPARE(rig_->dialogs.shown,
                 (QList<FakeDialogs::Shown>{{"message", "fairezr",
                                             "La zone précédente n'a pas pu être relue : " + reason +
                                                 ".\nLe journal est gardé sous le nom « " +
                                                 QDir::toNativeSeparators(setAside) + " »."}}));
        QCOMPARE(fileContent(setAside), bytes);
        verifyStartUpStateWith({});
        verifyKeepsItsJournal();
        QCOMPARE(fileContent(setAside), bytes);
    }

    void aSecondProgramLeavesTheFirstOnesJournalAlone() {
        roadbook::ZoneJournalLock first(roadbook::zoneJournalLockPath(rig_->folder.path()));
        QCOMPARE(first.take(), roadbook::ZoneJournalLock::Outcome::Taken);
        const QByteArray firstOnes = roadbook::zoneJournalBytes(kLeftBehind);
        leaveJournal(firstOnes);
        start();
        QCOMPARE(rig_->dialogs.shown, QList<FakeDialogs::Shown>());
        QCOMPARE(reported_.size(), 1);
        QVERIFY2(
            reported_.front().startsWith("fairezr: another running program keeps the zone journal in "_L1),
            qPrintable(reported_.front()));
        rig_->landmark(480, QStringLiteral("PONT"));
        rig_->dialogs.quitAnswers = {true};
        QVERIFY(rig_->window->close());
        QTest::qWait(100);
        QCOMPARE(fileContent(rig_->journalPath()), firstOnes);
    }
};

QTEST_MAIN(ZoneJournalSessionTest)
#include "zone_journal_session_test.moc"
