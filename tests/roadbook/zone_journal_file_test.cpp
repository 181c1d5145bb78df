#include "roadbook/zone_journal_file.h"
#include "roadbook/zone_journal_lock.h"
#include "roadbook/zone_journal_writer.h"
#include "tests/roadbook/zone_journal_child_sheets.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#ifdef __linux__
#include <csignal>
#include <sys/resource.h>
#endif

namespace roadbook {

void PrintTo(const SheetTexts& sheet, std::ostream* stream) {
    *stream << '"' << sheet.measuredList.left(40).toStdString() << "...\" \""
            << sheet.trueLength.toStdString() << '"';
}

namespace {

using namespace Qt::StringLiterals;

const SheetTexts kZone{"00412\n01375\n02000\n", u"POTEAU\nBORNE\u00A0INCENDIE\nrocher à droite\n"_s, "",
                       "2100"};
const SheetTexts kLongerZone{"00412\n01375\n02000\n02480\n", "POTEAU\nBORNE\n\nPONT\n", "", ""};

// The journal's sheet as a later run reads it; fails the test when it does not read back.
SheetTexts journalSheet(const QString& journalPath) {
    const std::optional<FoundJournal> found = findZoneJournal(journalPath);
    if (!found) {
        ADD_FAILURE() << "no journal at " << journalPath.toStdString();
        return {};
    }
    EXPECT_EQ(foundJournalDamageText(*found), QString());
    return found->reading.sheet;
}

void putFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The journal's folder: a temporary folder of the test's own.
class ZoneJournalFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString folder() const { return dir_.path(); }
    QString journal() const { return zoneJournalPath(folder()); }
    QStringList entries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    QTemporaryDir dir_;
};

TEST_F(ZoneJournalFileTest, IsWrittenIntoAFolderCreatedForIt) {
    const QString journalPath = zoneJournalPath(dir_.filePath("fairezr/sous-dossier"));
    EXPECT_EQ(writeZoneJournal(journalPath, kZone), std::nullopt);
    EXPECT_EQ(journalSheet(journalPath), kZone);
    EXPECT_EQ(QDir(dir_.filePath("fairezr/sous-dossier")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"zone-journal.json"});
}

TEST_F(ZoneJournalFileTest, IsRewrittenWhole) {
    ASSERT_EQ(writeZoneJournal(journal(), kLongerZone), std::nullopt);
    ASSERT_EQ(writeZoneJournal(journal(), kZone), std::nullopt);
    EXPECT_EQ(journalSheet(journal()), kZone);
    EXPECT_EQ(entries(), QStringList{"zone-journal.json"});
}

TEST_F(ZoneJournalFileTest, AWriteThatFailsSaysWhyAndChangesNothing) {
    // A file where the journal's folder should be: neither the folder nor the journal can be made.
    putFile(dir_.filePath("fairezr"), "un fichier");
    const std::optional<QString> error = writeZoneJournal(zoneJournalPath(dir_.filePath("fairezr")), kZone);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(entries(), QStringList{"fairezr"});
    EXPECT_EQ(fileContent(dir_.filePath("fairezr")), "un fichier");
}

#ifdef __linux__
// The system refuses the write halfway, as a full disk does: files may grow to a few kilobytes
// only, so that the first bytes of a journal of 2001 landmarks go and the rest is refused.
TEST_F(ZoneJournalFileTest, AWriteRefusedHalfwayLeavesThePreviousJournalWhole) {
    ASSERT_EQ(writeZoneJournal(journal(), kZone), std::nullopt);
    const QByteArray previous = fileContent(journal());
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{4096, limit.rlim_max};
    // Beyond the limit the system sends SIGXFSZ, which would end the test, and fails the write.
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<QString> error = writeZoneJournal(journal(), firstChildSheet());
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, signalBefore);

    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(fileContent(journal()), previous);
    EXPECT_EQ(journalSheet(journal()), kZone);
    EXPECT_EQ(entries(), QStringList{"zone-journal.json"});
}
#endif

TEST_F(ZoneJournalFileTest, IsRemovedAndRemovingNoneIsNoError) {
    ASSERT_EQ(writeZoneJournal(journal(), kZone), std::nullopt);
    EXPECT_EQ(removeZoneJournal(journal()), std::nullopt);
    EXPECT_EQ(findZoneJournal(journal()), std::nullopt);
    EXPECT_EQ(removeZoneJournal(journal()), std::nullopt);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ZoneJournalFileTest, OneThatCannotBeReadSaysWhy) {
    // A folder in the journal's place opens for nobody.
    ASSERT_TRUE(QDir().mkpath(journal()));
    const std::optional<FoundJournal> found = findZoneJournal(journal());
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->readError.isEmpty());
    EXPECT_TRUE(foundJournalDamageText(*found).startsWith(u"le fichier ne peut pas être lu ("_s))
        << foundJournalDamageText(*found).toStdString();
}

TEST_F(ZoneJournalFileTest, ADamagedOneIsSetAsideBesideItselfAndAnEarlierOneKept) {
    putFile(journal(), "{\"format\": \"FAIREZR zone jou");
    QString error;
    EXPECT_EQ(setAsideDamagedJournal(journal(), error), journal() + ".illisible");
    putFile(journal(), "");
    EXPECT_EQ(setAsideDamagedJournal(journal(), error), journal() + ".2.illisible");
    EXPECT_EQ(entries(), (QStringList{"zone-journal.json.2.illisible", "zone-journal.json.illisible"}));
    EXPECT_EQ(fileContent(journal() + ".illisible"), "{\"format\": \"FAIREZR zone jou");
    EXPECT_EQ(fileContent(journal() + ".2.illisible"), "");
}

QString childProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("zone_journal_child");
}

// The child in `mode` on the test's folder, once it printed its first line.
std::unique_ptr<QProcess> startChild(const char* mode, const QString& folder, QByteArray& firstLine) {
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(childProgram(), {QString::fromLatin1(mode), folder});
    while (!child->canReadLine() && child->waitForReadyRead(20000)) {
    }
    firstLine = child->readLine().trimmed();
    return child;
}

void kill(QProcess& child) {
    child.kill();
    EXPECT_TRUE(child.waitForFinished(20000));
}

TEST_F(ZoneJournalFileTest, AWriteKilledHalfwayLeavesAWholeJournal) {
    // The child writes two sheets of 2001 landmarks in turn, flushing each to the disk; killed
    // at moments spread over several writes, it leaves one of them whole, never a mixture.
    const SheetTexts first = firstChildSheet();
    const SheetTexts second = secondChildSheet();
    for (int round = 0; round < 12; ++round) {
        QByteArray ready;
        const std::unique_ptr<QProcess> child = startChild("write", folder(), ready);
        ASSERT_EQ(ready, "ready") << child->errorString().toStdString();
        QThread::msleep(static_cast<unsigned long>(1 + round * 3));
        kill(*child);
        const SheetTexts left = journalSheet(journal());
        EXPECT_TRUE(left == first || left == second) << "round " << round;
    }
}

TEST_F(ZoneJournalFileTest, TheLockIsHeldByOneProgramAtATime) {
    const auto second = std::make_unique<ZoneJournalLock>(zoneJournalLockPath(folder()));
    {
        ZoneJournalLock first(zoneJournalLockPath(folder()));
        EXPECT_EQ(first.take(), ZoneJournalLock::Outcome::Taken);
        EXPECT_EQ(second->take(), ZoneJournalLock::Outcome::HeldElsewhere);

        QByteArray answer;
        const std::unique_ptr<QProcess> child = startChild("lock", folder(), answer);
        EXPECT_EQ(answer, "held");
        kill(*child);
    }
    EXPECT_EQ(second->take(), ZoneJournalLock::Outcome::Taken);
}

TEST_F(ZoneJournalFileTest, ALockLeftByAKilledProgramIsTakenOver) {
    QByteArray answer;
    const std::unique_ptr<QProcess> child = startChild("lock", folder(), answer);
    ASSERT_EQ(answer, "locked");
    ZoneJournalLock lock(zoneJournalLockPath(folder()));
    EXPECT_EQ(lock.take(), ZoneJournalLock::Outcome::HeldElsewhere);
    kill(*child);
    ASSERT_TRUE(QFile::exists(zoneJournalLockPath(folder()))) << "the killed program's lock is left";
    EXPECT_EQ(lock.take(), ZoneJournalLock::Outcome::Taken);
}

TEST_F(ZoneJournalFileTest, ALockThatCannotBeMadeSaysWhy) {
    putFile(dir_.filePath("fairezr"), "un fichier");
    ZoneJournalLock lock(zoneJournalLockPath(dir_.filePath("fairezr")));
    EXPECT_EQ(lock.take(), ZoneJournalLock::Outcome::Failed);
    EXPECT_FALSE(lock.errorText().isEmpty());
}

// The lines the writer reports, from its own thread.
class ReportedLines {
public:
    ZoneJournalWriter::FailureReport report() {
        return [this](const QString& line) {
            const std::lock_guard lock(mutex_);
            lines_.append(line);
        };
    }
    QStringList lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    QStringList lines_;
};

TEST_F(ZoneJournalFileTest, TheWriterKeepsTheNewestSheetAndRemovesOnRequest) {
    ReportedLines reported;
    ZoneJournalWriter writer(journal(), reported.report());
    writer.write(kLongerZone);
    writer.write(kZone);
    writer.waitUntilDone();
    EXPECT_EQ(journalSheet(journal()), kZone);
    writer.write(kLongerZone);
    writer.remove();
    writer.waitUntilDone();
    EXPECT_EQ(findZoneJournal(journal()), std::nullopt);
    EXPECT_TRUE(reported.lines().isEmpty()) << reported.lines().join('\n').toStdString();
}

TEST_F(ZoneJournalFileTest, TheWriterFinishesWhatItWasGivenBeforeItStops) {
    {
        ZoneJournalWriter writer(journal(), [](const QString&) {});
        writer.write(kZone);
    }
    EXPECT_EQ(journalSheet(journal()), kZone);
}

TEST_F(ZoneJournalFileTest, TheWriterReportsAFailureOnceAndTriesAgainAtTheNextSheet) {
    const QString blocked = dir_.filePath("fairezr");
    ReportedLines reported;
    ZoneJournalWriter writer(zoneJournalPath(blocked), reported.report());
    putFile(blocked, "un fichier");
    writer.write(kZone);
    writer.waitUntilDone();
    writer.write(kLongerZone);
    writer.waitUntilDone();
    ASSERT_EQ(reported.lines().size(), 1);
    EXPECT_TRUE(reported.lines().constFirst().startsWith("fairezr: the zone journal "_L1));
    EXPECT_TRUE(reported.lines().constFirst().contains(" could not be written: "_L1));

    ASSERT_TRUE(QFile::remove(blocked));
    writer.write(kZone);
    writer.waitUntilDone();
    EXPECT_EQ(journalSheet(zoneJournalPath(blocked)), kZone);
    EXPECT_EQ(reported.lines().size(), 1);

    // Failing again after a success is told again.
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    putFile(blocked, "un fichier");
    writer.write(kLongerZone);
    writer.waitUntilDone();
    EXPECT_EQ(reported.lines().size(), 2);
}

} // namespace
} // namespace roadbook

int main(int argc, char** argv) {
    // The child program is found beside this one.
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
