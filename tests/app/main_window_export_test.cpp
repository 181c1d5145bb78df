// The export through the real window, with its zone journal: what it refuses, what it asks
// before writing, and where the save dialog opens from one run to the next. A refused export
// leaves the file, the sheet and the journal as they were.
#include "app/french_user_interface.h"
#include "app/shell/program_settings.h"
#include "app/zone_journal_keeper.h"
#include "roadbook/zone_journal_lock.h"
#include "roadbook/zone_journal_writer.h"
#include "tests/app/main_window_rig.h"

#include <functional>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// Each test drives a real window with canned dialog answers, then compares the boxes shown, the
// file's bytes, the sheet and the journal on disk. A table of named situations feeds two
// data-driven tests: one exports straight after a situation's lead and expects a single box, the
// other corrects again and expects the whole file. Sheet changes pass from the window to the
// keeper and on to the writer, so the journal is read once the writer is idle. Window, keeper,
// writer, lock and settings refer to one another, which fixes the order in which they are built
// and taken down.
const FakeDialogs::Shown kCorrectFirst{QStringLiteral("message"), QStringLiteral("fairezr"),
                                       QStringLiteral("Corrigez les distances avant d'enregistrer la ZR.")};

// A file that cannot be opened gives a marker text rather than no bytes, so a missing file never
// compares equal to an empty one.
QByteArray fileBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// QVERIFY and QCOMPARE need a function returning void. By default a failure returns from this
// helper only, and its caller runs on with the test marked as failed.
void writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// `count` five-digit landmarks from 1 m, one a metre, each followed by a line break.
QString landmarks(int count) {
    // With a count of 2003 the list runs from "00001" to "02003", so the last distance equals the
    // number of lines.
    QString list;
    for (int line = 1; line <= count; ++line) {
        list += QString::number(line).rightJustified(5, u'0') + u'\n';
    }
    return list;
}

} // namespace

class MainWindowExportTest : public QObject, protected MainWindowRig {
    Q_OBJECT

private:
    // Declared before the writer that is built on it, so that it also outlives the writer when the
    // members are destroyed in reverse order.
    std::unique_ptr<roadbook::ZoneJournalLock> lock_;
    std::unique_ptr<roadbook::ZoneJournalWriter> writer_;
    std::unique_ptr<ZoneJournalKeeper> keeper_;
    // Null until nextRun(): the window that init() makes has no settings to remember a folder in.
    std::unique_ptr<ProgramSettings> settings_;
    // Lines the journal writer reports. None is expected in these tests, and cleanup() fails the
    // test if there is one.
    QStringList reported_;
    // The user's home on Linux, with a Documents folder, so that the dialog's first folder is known.
    QTemporaryDir home_;
    // The folder expected of a dialog with no earlier one to return to. On Linux it lies inside
    // home_, elsewhere it is the user's real one.
    QString documents_;

    // The window's sheet kept in the zone journal, as the program keeps it.
    void keepJournal() {
        // The keeper is tied to the controls of the present window, so each new window needs this
        // call again.
        keeper_ = std::make_unique<ZoneJournalKeeper>(window_->sheetControls(), *writer_);
        window_->setSheetListener(keeper_.get());
    }

    // The journal once the writer has done all it was given.
    std::optional<roadbook::SheetTexts> journal() {
        // The wait covers only work already handed to the writer. A hand edit may reach it later,
        // which is why a test that edits lists polls this method first.
        writer_->waitUntilDone();
        return journalOnDisk();
    }

    QString target() const { return folder_->filePath(QStringLiteral("zone.txt")); }

    // Three landmarks of a zone of 2100 m, corrected: the example zone.
    void correctedZone() {
        // The last measured distance sets the ratio: 2100 / 2000 = 1.05. So 412 becomes 432.6,
        // written 00432, and 1375 becomes 1443.75, written 01443: fractions are cut off, not
        // rounded.
        captureAndValidate(412, QStringLiteral("POTEAU"));
        captureAndValidate(1375, QStringLiteral("BORNE INCENDIE"));
        captureAndValidate(2000, QStringLiteral("rocher à droite"));
        correct(QStringLiteral("2100"));
    }

    // Does not check that the correction succeeded, since several situations give a length or a
    // list that makes it fail.
    void correct(const QString& trueLength) {
        edit("ed_longueur_zr")->setText(trueLength);
        click("corriger");
    }

    // A list's whole text, put in by hand.
    void setList(const char* name, const QString& text) { memo(name)->setPlainText(text); }

    // Exports, answering the dialog with `fileName`, or cancelling it.
    void exportTo(const std::optional<QString>& fileName) {
        // The assignment replaces any answer that a refused export left unused, so answers do not
        // pile up from one call to the next.
        dialogs_->fileNames = {fileName};
        click("enregistrerfichier");
    }

    // Ends this run of the window and starts the next one, which keeps the save dialog's folder
    // in `programData` as the program does in its own data folder.
    void nextRun(const QString& programData) {
        // The old window goes before the settings it was given are replaced. The application, the
        // dialogs, the writer and the folder carry over; the sheet has to be filled again.
        keeper_.reset();
        window_.reset();
        settings_ = std::make_unique<ProgramSettings>(programData);
        window_ = std::make_unique<Tfiche_mere>(*application_, *hid_, *dialogs_);
        keepJournal();
        window_->rememberBetweenRuns(*settings_);
    }

    // A sheet in which an export would lose or corrupt landmarks, and the one box the export
    // then shows.
    struct Situation {
        // Serves as both the test row's name and the key that situation() looks up, so it must be
        // unique in the list.
        const char* name;
        // Brings the window from its state after init() to the point just before the export under
        // test. It takes the test as a parameter because the list is static and belongs to no
        // instance.
        std::function<void(MainWindowExportTest&)> lead;
        FakeDialogs::Shown box;
    };

    // The list is built on the first call and kept for the whole run, so references into it stay
    // valid.
    static const QList<Situation>& situations() {
        const auto message = [](const char* text) {
            return FakeDialogs::Shown{QStringLiteral("message"), QStringLiteral("fairezr"),
                                      QString::fromUtf8(text)};
        };
        // The measured count comes first: unequal(3, 4) expects "(3 et 4)" in the question.
        const auto unequal = [](int measured, int comments) {
            return FakeDialogs::Shown{
                QStringLiteral("warning"), QStringLiteral("fairezr"),
                QStringLiteral(
                    "Les distances et les commentaires n'ont pas le même nombre de lignes (%1 et %2) : "
                    "des commentaires seraient écrits en face d'autres distances. "
                    "Voulez-vous enregistrer la ZR quand même ?")
                    .arg(measured)
                    .arg(comments)};
        };
        const FakeDialogs::Shown correctFirst = message("Corrigez les distances avant d'enregistrer la ZR.");
        static const QList<Situation> all = {
            {"after an export, on the name the dialog shows",
             [](MainWindowExportTest& test) {
                 // The export that succeeds here empties the three lists, so the second one finds
                 // no landmark.
                 test.correctedZone();
                 test.exportTo(test.target());
             },
             message("Aucun repère à enregistrer.")},
            {"landmarks validated after the correction",
             [](MainWindowExportTest& test) {
                 // Leaves five measured distances facing three corrected ones.
                 test.correctedZone();
                 test.captureAndValidate(2400, QStringLiteral("PONT"));
                 test.captureAndValidate(2410, QStringLiteral("CROIX"));
             },
             correctFirst},
            {"a measured line edited after the correction",
             [](MainWindowExportTest& test) {
                 // Only 01375 becomes 01385. The number of lines stays at three, so comparing
                 // counts would not notice that the corrected list is out of date.
                 test.correctedZone();
                 test.setList("Memo1", QStringLiteral("00412\n01385\n02000\n"));
             },
             correctFirst},
            {"the correction failed on a letter in line 3",
             [](MainWindowExportTest& test) {
                 test.correctedZone();
                 test.setList("Memo1", QStringLiteral("00412\n01375\n02a00\n02100\n02500\n"));
                 test.correct(QStringLiteral("2500"));
             },
             correctFirst},
            {"a refused length after an accepted one",
             [](MainWindowExportTest& test) {
                 // The space makes the length unacceptable, though the lists are still those of
                 // the good correction.
                 test.correctedZone();
                 test.correct(QStringLiteral("2 100"));
             },
             correctFirst},
            // Each failed correction's measured line put back as the good correction found it:
            // only the failure itself refuses the export.
            {"failed at the last measured distance, the line then put back",
             [](MainWindowExportTest& test) {
                 // The letter is in the last line, the one the ratio is taken from.
                 test.correctedZone();
                 test.setList("Memo1", QStringLiteral("00412\n01375\n02a00\n"));
                 test.correct(QStringLiteral("2100"));
                 test.setList("Memo1", QStringLiteral("00412\n01375\n02000\n"));
             },
             correctFirst},
            {"failed at the ratio, the line then put back",
             [](MainWindowExportTest& test) {
                 // A last distance of 00000 reads as a number but would make the ratio 2100 / 0.
                 test.correctedZone();
                 test.setList("Memo1", QStringLiteral("00412\n01375\n00000\n"));
                 test.correct(QStringLiteral("2100"));
                 test.setList("Memo1", QStringLiteral("00412\n01375\n02000\n"));
             },
             correctFirst},
            {"failed at a measured line, the line then put back",
             [](MainWindowExportTest& test) {
                 test.correctedZone();
                 test.setList("Memo1", QStringLiteral("00412\n13a75\n02000\n"));
                 test.correct(QStringLiteral("2100"));
                 test.setList("Memo1", QStringLiteral("00412\n01375\n02000\n"));
             },
             correctFirst},
            {"a line break pasted into the comments, the warning answered Non",
             [](MainWindowExportTest& test) {
                 // The measured list is untouched, so the correction still holds and the export
                 // gets as far as comparing the counts.
                 test.correctedZone();
                 test.setList("Memo2", QStringLiteral("POTEAU\nBORNE\nINCENDIE\nrocher à droite\n"));
                 test.dialogs_->warningAnswers = {false};
             },
             unequal(3, 4)},
            {"a measured line deleted by hand, the warning answered Non",
             [](MainWindowExportTest& test) {
                 // The measured list has changed, so it is corrected again. Otherwise the export
                 // would ask for a correction and never reach the warning about two distances
                 // against three comments.
                 test.correctedZone();
                 test.setList("Memo1", QStringLiteral("00412\n02000\n"));
                 test.correct(QStringLiteral("2100"));
                 test.dialogs_->warningAnswers = {false};
             },
             unequal(2, 3)},
            {"more than 2001 landmarks",
             [](MainWindowExportTest& test) {
                 // The lists are put in by hand, with no capture or validation to open the length
                 // field and the correction button, so both are enabled directly: a click on a
                 // disabled button does nothing.
                 test.setList("Memo1", landmarks(2003));
                 test.setList("Memo2", QStringLiteral("BORNE\n").repeated(2003));
                 test.edit("ed_longueur_zr")->setEnabled(true);
                 test.button("corriger")->setEnabled(true);
                 test.correct(QStringLiteral("4002"));
             },
             message("Une ZR compte au plus 2001 repères : enregistrez les suivants dans une autre ZR.")},
        };
        return all;
    }

    // An unknown name is a mistake in the test's own data. qFatal ends the program, so no value
    // has to be returned after the loop.
    static const Situation& situation(const QString& name) {
        for (const Situation& situation : situations()) {
            if (name == QLatin1String(situation.name)) {
                return situation;
            }
        }
        qFatal("no situation %s", qPrintable(name));
    }

private slots:
    void initTestCase() {
        setUpFrenchUserInterface(*qApp);
#ifdef Q_OS_LINUX
        QVERIFY(home_.isValid());
        // Set before the documents folder is first asked for, because Qt derives it from HOME.
        qputenv("HOME", home_.path().toLocal8Bit());
        // Qt reads the desktop's user-dirs.dirs from this folder when it is set, and the real
        // user's file could name another documents folder.
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir(home_.path()).mkdir(QStringLiteral("Documents")));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                 QDir(home_.path()).filePath(QStringLiteral("Documents")));
#endif
        documents_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Outside Linux the folder is the system's own, and the tests that expect the dialog to
        // open there need it to exist.
        QVERIFY2(QFileInfo(documents_).isDir(), qPrintable(documents_));
    }

    void init() {
        createWindow();
        lock_ = std::make_unique<roadbook::ZoneJournalLock>(roadbook::zoneJournalLockPath(folder_->path()));
        // The writer is given the lock by reference, so the lock is made first.
        writer_ = std::make_unique<roadbook::ZoneJournalWriter>(
            journalPath(), *lock_, [this](const QString& line, const QString&) { reported_.append(line); });
        keepJournal();
        // An older zone under the target's name, so that a refused export that still wrote,
        // emptied or removed the file would show.
        writeFile(target(), "ancienne zone\r\n");
    }

    // The listener is cleared before the keeper it points to goes. The window is reset here, ahead
    // of destroyWindow(), so that it is gone before settings_; the writer goes before its lock.
    void cleanup() {
        QVERIFY2(reported_.isEmpty(), qPrintable(reported_.join(u'\n')));
        window_->setSheetListener(nullptr);
        keeper_.reset();
        window_.reset();
        settings_.reset();
        writer_.reset();
        lock_.reset();
        destroyWindow();
        reported_.clear();
    }

    // Only the name travels as test data; the lead and the expected box are looked up from it
    // again in the test.
    void refusedExportKeepsEverything_data() {
        QTest::addColumn<QString>("situation");
        for (const Situation& situation : situations()) {
            QTest::newRow(situation.name) << QString::fromLatin1(situation.name);
        }
    }

    void refusedExportKeepsEverything() {
        QFETCH(QString, situation);
        // The class name is needed because the fetched QString hides the method of the same name.
        MainWindowExportTest::situation(situation).lead(*this);
        // Hand edits reach the journal within a second; a sheet without a landmark keeps none.
        const roadbook::SheetTexts lead = windowSheet();
        // Polls until the lead's own edits have reached the disk. Without this, a late write could
        // pass for a change made by the refused export.
        QTRY_COMPARE(journal(), lead.holdsALandmark() ? std::optional(lead) : std::nullopt);
        const roadbook::SheetTexts sheet = windowSheet();
        const std::optional<roadbook::SheetTexts> journalBefore = journal();
        // Read afresh rather than assumed to be the text from init(), since one lead has already
        // exported over it.
        const QByteArray file = fileBytes(target());
        // Drops the boxes and dialogs of the lead, so that the comparison below sees those of the
        // export alone.
        dialogs_->shown.clear();

        exportTo(target());
        // The save dialog is recorded in the same list, so a single box also proves that the
        // dialog did not open.
        QCOMPARE(dialogs_->shown, QList<FakeDialogs::Shown>{MainWindowExportTest::situation(situation).box});
        QCOMPARE(fileBytes(target()), file);
        QCOMPARE(windowSheet(), sheet);
        QCOMPARE(journal(), journalBefore);
        // Beyond the journal and its lock, the folder must hold just the target: a refused export
        // leaves no partial or temporary file behind.
        QStringList files = QDir(folder_->path()).entryList(QDir::Files);
        files.removeAll(QFileInfo(journalPath()).fileName());
        files.removeAll(QFileInfo(roadbook::zoneJournalLockPath(folder_->path())).fileName());
        QCOMPARE(files, QStringList{QStringLiteral("zone.txt")});
    }

    // Once corrected again, each zone is written whole, as a zone corrected once always was.
    void correctedAgainTheZoneIsWritten_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("trueLength");
        QTest::addColumn<QByteArray>("bytes");
        // Three blocks parted by an empty line: corrected distances with their comments, measured
        // distances, comments. The à is the single byte E0, as in Latin-1, not UTF-8's two bytes.
        const QByteArray exampleZone = "00432 POTEAU\r\n01443 BORNE INCENDIE\r\n02100 rocher \xE0 droite\r\n"
                                       "\r\n00412\r\n01375\r\n02000\r\n"
                                       "\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xE0 droite\r\n";
        // The true length equals the last measured distance, so the ratio is 1 and the corrected
        // distances repeat the measured ones.
        QTest::newRow("landmarks validated after the correction")
            << "landmarks validated after the correction"
            << "2410"
            << QByteArray("00412 POTEAU\r\n01375 BORNE INCENDIE\r\n02000 rocher \xE0 droite\r\n02400 PONT\r\n"
                          "02410 CROIX\r\n\r\n00412\r\n01375\r\n02000\r\n02400\r\n02410\r\n"
                          "\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xE0 droite\r\nPONT\r\nCROIX\r\n");
        QTest::newRow("a refused length after an accepted one") << "a refused length after an accepted one"
                                                                << "2100" << exampleZone;
        QTest::newRow("failed at a measured line, the line then put back")
            << "failed at a measured line, the line then put back"
            << "2100" << exampleZone;
    }

    void correctedAgainTheZoneIsWritten() {
        QFETCH(QString, situation);
        QFETCH(QString, trueLength);
        QFETCH(QByteArray, bytes);
        MainWindowExportTest::situation(situation).lead(*this);
        correct(trueLength);
        exportTo(target());
        QCOMPARE(fileBytes(target()), bytes);
        // A written export empties the three lists but leaves the true length in its field. With
        // no landmark left, the journal is gone too.
        QCOMPARE(windowSheet(), (roadbook::SheetTexts{"", "", "", trueLength}));
        QCOMPARE(journal(), std::nullopt);
    }

    // "Oui" writes the lists as they stand, paired line by line.
    void unequalListsWrittenOnOui() {
        // Three distances face four comments: INCENDIE lands on 02100, and the fourth comment,
        // with no distance to go with, appears in neither block of the file.
        correctedZone();
        setList("Memo2", QStringLiteral("POTEAU\nBORNE\nINCENDIE\nrocher à droite\n"));
        dialogs_->warningAnswers = {true};
        exportTo(target());
        QCOMPARE(dialogs_->shown.last().kind, QStringLiteral("save"));
        QCOMPARE(fileBytes(target()), QByteArray("00432 POTEAU\r\n01443 BORNE\r\n02100 INCENDIE\r\n"
                                                 "\r\n00412\r\n01375\r\n02000\r\n"
                                                 "\r\nPOTEAU\r\nBORNE\r\nINCENDIE\r\n"));
        QCOMPARE(journal(), std::nullopt);
    }

    // The first dialog of a run opens in the folder of the last file accepted in an earlier run,
    // else in the user's documents; never in the program's current folder.
    void firstDialogOfARunOpensWhereAnEarlierRunSaved() {
        QTemporaryDir programData;
        QTemporaryDir zones;
        const QString first = QDir(zones.path()).filePath(QStringLiteral("premiere.txt"));
        // Replaces the window from init(), which remembers nothing, by one with settings; the data
        // folder is still empty.
        nextRun(programData.path());
        correctedZone();
        exportTo(first);
        QCOMPARE(dialogs_->lastSaveSettings.folder, documents_);
        QCOMPARE(dialogs_->lastSaveSettings.fileName, QString());
        QVERIFY(QFile::exists(first));
        QVERIFY(fileBytes(ProgramSettings::fileName(programData.path())).contains(zones.path().toUtf8()));

        // The folder survives into the new run but the file name does not, hence the empty name
        // expected below.
        nextRun(programData.path());
        correctedZone();
        exportTo(std::nullopt);
        QCOMPARE(dialogs_->lastSaveSettings.folder, zones.path());
        QCOMPARE(dialogs_->lastSaveSettings.fileName, QString());
        // Makes sure the folder found above cannot be the current folder by coincidence.
        QVERIFY(QDir::currentPath() != zones.path());

        // Within a run, the dialog opens on the name accepted last, in its folder; a cancelled
        // dialog changes neither.
        const QString second = folder_->filePath(QStringLiteral("seconde.txt"));
        // The cancelled export left the corrected sheet in place, so it can be written at once.
        // Writing empties it, hence the new zone before the next dialog.
        exportTo(second);
        correctedZone();
        exportTo(std::nullopt);
        // The second dialog shows what the first cancellation left behind.
        exportTo(std::nullopt);
        QCOMPARE(dialogs_->lastSaveSettings.folder, folder_->path());
        QCOMPARE(dialogs_->lastSaveSettings.fileName, second);
        nextRun(programData.path());
        correctedZone();
        exportTo(std::nullopt);
        QCOMPARE(dialogs_->lastSaveSettings.folder, folder_->path());
    }

    // A folder that has gone since, as a USB stick pulled out, gives way to the user's documents.
    void goneFolderGivesWayToTheDocuments() {
        QTemporaryDir programData;
        {
            // The folder is deleted at the end of this block, while its path stays in the
            // settings.
            QTemporaryDir stick;
            ProgramSettings(programData.path()).setSaveFolder(stick.path());
        }
        nextRun(programData.path());
        correctedZone();
        exportTo(std::nullopt);
        QCOMPARE(dialogs_->lastSaveSettings.folder, documents_);

        // The same loss within one run: the file is accepted first, then its folder disappears.
        QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("cle")));
        const QString onTheStick = folder_->filePath(QStringLiteral("cle/zone.txt"));
        exportTo(onTheStick);
        QVERIFY(QDir(folder_->filePath(QStringLiteral("cle"))).removeRecursively());
        correctedZone();
        exportTo(std::nullopt);
        QCOMPARE(dialogs_->lastSaveSettings.folder, documents_);
        // Only the folder falls back; the name accepted last is still offered whole, with its old
        // path.
        QCOMPARE(dialogs_->lastSaveSettings.fileName, onTheStick);
    }

    void withoutDocumentsTheDialogOpensInTheHome() {
#ifndef Q_OS_LINUX
        QSKIP("the user's documents are the system's own folder here");
#else
        // On Linux this is the folder inside the temporary home, not the user's own documents.
        QVERIFY(QDir(documents_).removeRecursively());
        correctedZone();
        exportTo(std::nullopt);
        // Put back before the comparison, since a failed QCOMPARE returns at once and would leave
        // later tests without the folder.
        QVERIFY(QDir(home_.path()).mkdir(QStringLiteral("Documents")));
        QCOMPARE(dialogs_->lastSaveSettings.folder, home_.path());
#endif
    }
};

QTEST_MAIN(MainWindowExportTest)
#include "main_window_export_test.moc"
