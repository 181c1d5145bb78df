#include "roadbook/file_replacement.h"
#include "roadbook/zone_journal_file.h"
#include "roadbook/zone_journal_lock.h"
#include "roadbook/zone_journal_writer.h"
#include "tests/roadbook/zone_journal_child_sheets.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <system_error>
#include <vector>

#ifdef __linux__
#include "tests/support/failing_system_calls.h"
#include "tests/support/small_tmpfs.h"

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

// Success, or the failure's reason in the test's message.
testing::AssertionResult done(const fairezr::Result<void>& result) {
    if (result) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << result.failure().reason;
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
    EXPECT_TRUE(done(writeZoneJournal(journalPath, kZone)));
    EXPECT_EQ(journalSheet(journalPath), kZone);
    EXPECT_EQ(QDir(dir_.filePath("fairezr/sous-dossier")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"zone-journal.json"});
}

TEST_F(ZoneJournalFileTest, IsRewrittenWhole) {
    ASSERT_TRUE(done(writeZoneJournal(journal(), kLongerZone)));
    ASSERT_TRUE(done(writeZoneJournal(journal(), kZone)));
    EXPECT_EQ(journalSheet(journal()), kZone);
    EXPECT_EQ(entries(), QStringList{"zone-journal.json"});
}

TEST_F(ZoneJournalFileTest, AWriteThatFailsSaysWhyAndChangesNothing) {
    // A file where the journal's folder should be: neither the folder nor the journal can be made.
    putFile(dir_.filePath("fairezr"), "un fichier");
    const fairezr::Result<void> written = writeZoneJournal(zoneJournalPath(dir_.filePath("fairezr")), kZone);
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.failure().reason.empty());
    EXPECT_EQ(entries(), QStringList{"fairezr"});
    EXPECT_EQ(fileContent(dir_.filePath("fairezr")), "un fichier");
}

#ifdef __linux__
// The system refuses the write halfway, as a full disk does: files may grow to a few kilobytes
// only, so that the first bytes of a journal of 2001 landmarks go and the rest is refused.
TEST_F(ZoneJournalFileTest, AWriteRefusedHalfwayLeavesThePreviousJournalWhole) {
    ASSERT_TRUE(done(writeZoneJournal(journal(), kZone)));
    const QByteArray previous = fileContent(journal());
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{4096, limit.rlim_max};
    // Beyond the limit the system sends SIGXFSZ, which would end the test, and fails the write.
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const fairezr::Result<void> written = writeZoneJournal(journal(), firstChildSheet());
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, signalBefore);

    ASSERT_FALSE(written);
    EXPECT_FALSE(written.failure().reason.empty());
    EXPECT_EQ(fileContent(journal()), previous);
    EXPECT_EQ(journalSheet(journal()), kZone);
    EXPECT_EQ(entries(), QStringList{"zone-journal.json"});
}
#endif

TEST_F(ZoneJournalFileTest, IsRemovedAndRemovingNoneIsNoError) {
    ASSERT_TRUE(done(writeZoneJournal(journal(), kZone)));
    EXPECT_TRUE(done(removeZoneJournal(journal())));
    EXPECT_EQ(findZoneJournal(journal()), std::nullopt);
    EXPECT_TRUE(done(removeZoneJournal(journal())));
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
    EXPECT_EQ(setAsideDamagedJournal(journal()).value(), journal() + ".illisible");
    putFile(journal(), "");
    EXPECT_EQ(setAsideDamagedJournal(journal()).value(), journal() + ".2.illisible");
    EXPECT_EQ(entries(), (QStringList{"zone-journal.json.2.illisible", "zone-journal.json.illisible"}));
    EXPECT_EQ(fileContent(journal() + ".illisible"), "{\"format\": \"FAIREZR zone jou");
    EXPECT_EQ(fileContent(journal() + ".2.illisible"), "");
}

QString childProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("zone_journal_child");
}

// `program` with `arguments`, once it printed its first line (empty when it printed none).
std::unique_ptr<QProcess> startProgram(const QString& program, const QStringList& arguments,
                                       QByteArray& firstLine) {
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(program, arguments);
    while (!child->canReadLine() && child->waitForReadyRead(20000)) {
    }
    firstLine = child->readLine().trimmed();
    return child;
}

// The child in `mode` on the test's folder, once it printed its first line.
std::unique_ptr<QProcess> startChild(const char* mode, const QString& folder, QByteArray& firstLine) {
    return startProgram(childProgram(), {QString::fromLatin1(mode), folder}, firstLine);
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

using Refusal = ZoneJournalLock::Refusal;

// What take() gave, for comparisons.
enum class Taking { Taken, HeldElsewhere, Unavailable };

void PrintTo(Taking taking, std::ostream* stream) {
    constexpr const char* kNames[] = {"Taken", "HeldElsewhere", "Unavailable"};
    *stream << kNames[static_cast<int>(taking)];
}

Taking take(ZoneJournalLock& lock) {
    const auto taken = lock.take();
    if (taken) {
        return Taking::Taken;
    }
    EXPECT_FALSE(taken.failure().reason.empty());
    return taken.failure().kind == Refusal::HeldElsewhere ? Taking::HeldElsewhere : Taking::Unavailable;
}

TEST_F(ZoneJournalFileTest, TheLockIsHeldByOneProgramAtATime) {
    const auto second = std::make_unique<ZoneJournalLock>(zoneJournalLockPath(folder()));
    {
        ZoneJournalLock first(zoneJournalLockPath(folder()));
        EXPECT_EQ(take(first), Taking::Taken);
        EXPECT_EQ(take(first), Taking::Taken) << "a lock held is kept";
        EXPECT_EQ(take(*second), Taking::HeldElsewhere);

        QByteArray answer;
        const std::unique_ptr<QProcess> child = startChild("lock", folder(), answer);
        EXPECT_TRUE(answer.startsWith("held ")) << answer.toStdString();
        kill(*child);
    }
    EXPECT_EQ(take(*second), Taking::Taken);
}

TEST_F(ZoneJournalFileTest, ALockLeftByAKilledProgramIsTakenOver) {
    QByteArray answer;
    const std::unique_ptr<QProcess> child = startChild("lock", folder(), answer);
    ASSERT_TRUE(answer.startsWith("locked ")) << answer.toStdString();
    ZoneJournalLock lock(zoneJournalLockPath(folder()));
    EXPECT_EQ(take(lock), Taking::HeldElsewhere);
    kill(*child);
    ASSERT_TRUE(QFile::exists(zoneJournalLockPath(folder()))) << "the killed program's lock is left";
    EXPECT_EQ(take(lock), Taking::Taken);
}

// What a lock file may hold, or what may stand in its place, when no program holds it.
struct LeftLockCase {
    const char* name;
    QByteArray (*content)(); // the file's bytes, made when the test runs; unused for a folder
    enum { File, ReadOnlyFile, EmptyFolder, FullFolder } kind;
    Taking expected;
};

std::ostream& operator<<(std::ostream& stream, const LeftLockCase& row) {
    return stream << row.name;
}

// What an earlier version left in its lock file (it locked through QLockFile): this very
// process's number, name, machine and boot, as a program that now has the dead one's number
// finds them; with `machine`, another machine's name in place of this one's.
QByteArray earlierVersionsLock(const QByteArray& machine = {}) {
    QTemporaryDir folder;
    QByteArray content;
    {
        QLockFile lock(folder.filePath("zone-journal.lock"));
        if (!lock.tryLock(0)) {
            ADD_FAILURE() << "QLockFile cannot lock in " << folder.path().toStdString();
        }
        QFile written(folder.filePath("zone-journal.lock"));
        if (written.open(QIODevice::ReadOnly)) {
            content = written.readAll();
        }
    }
    if (machine.isEmpty()) {
        return content;
    }
    QList<QByteArray> lines = content.split('\n');
    if (lines.size() > 2) {
        lines[2] = machine;
    }
    return lines.join('\n');
}

QByteArray nothing() {
    return {};
}

const LeftLockCase kLeftLockCases[] = {
    {"Empty", nothing, LeftLockCase::File, Taking::Taken},
    {"Garbage", [] { return QByteArray("\x00\xFF\xFE zone\n\n", 10); }, LeftLockCase::File, Taking::Taken},
    {"AnEarlierVersionsWithThisVeryProgramsNumber", [] { return earlierVersionsLock(); }, LeftLockCase::File,
     Taking::Taken},
    {"AnEarlierVersionsFromAnotherMachine", [] { return earlierVersionsLock("autre-pc"); },
     LeftLockCase::File, Taking::Taken},
    {"ReadOnly", [] { return earlierVersionsLock(); }, LeftLockCase::ReadOnlyFile, Taking::Taken},
    {"AnEmptyFolder", nothing, LeftLockCase::EmptyFolder, Taking::Taken},
    {"AFolderThatHoldsAFile", nothing, LeftLockCase::FullFolder, Taking::Unavailable},
};

class ZoneJournalLeftLockTest : public ZoneJournalFileTest,
                                public testing::WithParamInterface<LeftLockCase> {};

TEST_P(ZoneJournalLeftLockTest, NeverKeepsTheLockHeld) {
    // Only a lock that a running program holds through the system counts; what is on the disk
    // is taken over, or, when the disk will not let it be, tried again later.
    const LeftLockCase& row = GetParam();
    const QString lockPath = zoneJournalLockPath(folder());
    switch (row.kind) {
    case LeftLockCase::File:
    case LeftLockCase::ReadOnlyFile:
        putFile(lockPath, row.content());
        if (row.kind == LeftLockCase::ReadOnlyFile) {
            ASSERT_TRUE(QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        break;
    case LeftLockCase::FullFolder:
        ASSERT_TRUE(QDir().mkpath(lockPath));
        putFile(QDir(lockPath).filePath("dedans"), "x");
        break;
    case LeftLockCase::EmptyFolder:
        ASSERT_TRUE(QDir().mkpath(lockPath));
        break;
    }
    ZoneJournalLock lock(lockPath);
    ASSERT_EQ(take(lock), row.expected);
    ZoneJournalLock another(lockPath);
    if (row.expected == Taking::Taken) {
        EXPECT_EQ(take(another), Taking::HeldElsewhere) << "taken, the lock holds";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ZoneJournalLeftLockTest, testing::ValuesIn(kLeftLockCases),
                         [](const testing::TestParamInfo<LeftLockCase>& info) { return info.param.name; });

TEST_F(ZoneJournalFileTest, ALockThatTheDiskRefusesSaysWhyAndIsTakenOnceItCanBe) {
    const QString blocked = dir_.filePath("fairezr");
    putFile(blocked, "un fichier");
    ZoneJournalLock lock(zoneJournalLockPath(blocked));
    EXPECT_EQ(take(lock), Taking::Unavailable);
    EXPECT_FALSE(lock.held());
    ASSERT_TRUE(QFile::remove(blocked));
    EXPECT_EQ(take(lock), Taking::Taken);
    EXPECT_TRUE(lock.held());
}

#ifdef __linux__
// A child that takes the lock in a PID namespace of its own, where it is process 1, as the
// same shortcut started twice gets the same number under Wine, and as a container's program or
// one started after a reboot may get the number of the program that held the lock before.
std::unique_ptr<QProcess> startChildAsProcessOne(const QString& folder, QByteArray& answer) {
    return startProgram(QStringLiteral("unshare"),
                        {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--kill-child"),
                         childProgram(), QStringLiteral("lock"), folder},
                        answer);
}

TEST_F(ZoneJournalFileTest, AProgramWithTheNumberOfTheDeadHolderTakesTheLock) {
    QByteArray first;
    const std::unique_ptr<QProcess> holder = startChildAsProcessOne(folder(), first);
    if (first.isEmpty()) {
        GTEST_SKIP() << "no PID namespace here (unshare --pid needs root): "
                     << holder->readAllStandardError().toStdString();
    }
    ASSERT_EQ(first, "locked 1");
    QByteArray second;
    const std::unique_ptr<QProcess> meanwhile = startChildAsProcessOne(folder(), second);
    EXPECT_EQ(second, "held 1") << "a live holder with the same number holds the lock";
    kill(*meanwhile);
    kill(*holder);

    // Once the dead holder's lock is gone (the system releases it as the process ends), the
    // next process 1 takes it.
    bool released = false;
    for (int attempt = 0; attempt < 1000 && !released; ++attempt) {
        ZoneJournalLock probe(zoneJournalLockPath(folder()));
        released = probe.take().ok();
        if (!released) {
            QThread::msleep(10);
        }
    }
    ASSERT_TRUE(released);
    QByteArray third;
    const std::unique_ptr<QProcess> next = startChildAsProcessOne(folder(), third);
    EXPECT_EQ(third, "locked 1");
    kill(*next);
}
#endif

// The lines the writer reports, from its own thread.
class ReportedLines {
public:
    ZoneJournalWriter::FailureReport report() {
        return [this](const QString& line, const QString& reason) {
            const std::lock_guard lock(mutex_);
            EXPECT_FALSE(reason.isEmpty());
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
    ZoneJournalLock lock(zoneJournalLockPath(folder()));
    ZoneJournalWriter writer(journal(), lock, reported.report());
    writer.write(kLongerZone);
    writer.write(kZone);
    writer.waitUntilDone();
    EXPECT_EQ(journalSheet(journal()), kZone);
    EXPECT_TRUE(lock.held()) << "the writer takes the lock before it writes";
    writer.write(kLongerZone);
    writer.remove();
    writer.waitUntilDone();
    EXPECT_EQ(findZoneJournal(journal()), std::nullopt);
    EXPECT_TRUE(reported.lines().isEmpty()) << reported.lines().join('\n').toStdString();
}

TEST_F(ZoneJournalFileTest, TheWriterFinishesWhatItWasGivenBeforeItStops) {
    ZoneJournalLock lock(zoneJournalLockPath(folder()));
    {
        ZoneJournalWriter writer(journal(), lock, [](const QString&, const QString&) {});
        writer.write(kZone);
    }
    EXPECT_EQ(journalSheet(journal()), kZone);
}

TEST_F(ZoneJournalFileTest, TheWriterReportsAFailureOnceAndTriesAgainAtTheNextSheet) {
    const QString blocked = dir_.filePath("fairezr");
    ReportedLines reported;
    ZoneJournalLock lock(zoneJournalLockPath(blocked));
    ZoneJournalWriter writer(zoneJournalPath(blocked), lock, reported.report());
    putFile(blocked, "un fichier");
    writer.write(kZone);
    writer.waitUntilDone();
    writer.write(kLongerZone);
    writer.waitUntilDone();
    ASSERT_EQ(reported.lines().size(), 1);
    EXPECT_TRUE(reported.lines().constFirst().startsWith("fairezr: the zone journal "_L1));
    EXPECT_TRUE(reported.lines().constFirst().contains(" cannot be kept, its lock cannot be taken: "_L1));

    ASSERT_TRUE(QFile::remove(blocked));
    writer.write(kZone);
    writer.waitUntilDone();
    EXPECT_EQ(journalSheet(zoneJournalPath(blocked)), kZone);
    EXPECT_EQ(reported.lines().size(), 1);

    // Failing again after a success is told again.
    ASSERT_TRUE(QFile::remove(zoneJournalPath(blocked)));
    ASSERT_TRUE(QDir().mkdir(zoneJournalPath(blocked)));
    writer.write(kLongerZone);
    writer.waitUntilDone();
    ASSERT_EQ(reported.lines().size(), 2);
    EXPECT_TRUE(reported.lines().constLast().contains(" could not be written: "_L1));
}

TEST_F(ZoneJournalFileTest, TheWriterWritesNothingWhileAnotherProgramHoldsTheLock) {
    ZoneJournalLock other(zoneJournalLockPath(folder()));
    ASSERT_EQ(take(other), Taking::Taken);
    ReportedLines reported;
    ZoneJournalLock lock(zoneJournalLockPath(folder()));
    ZoneJournalWriter writer(journal(), lock, reported.report());
    writer.write(kZone);
    writer.waitUntilDone();
    EXPECT_EQ(findZoneJournal(journal()), std::nullopt);
    ASSERT_EQ(reported.lines().size(), 1);
    EXPECT_TRUE(reported.lines().constFirst().startsWith(
        "fairezr: another running program keeps the zone journal"_L1));
}

TEST_F(ZoneJournalFileTest, TemporaryFilesThatAKilledRunLeftBesideTheJournalGo) {
    // This program's, and those of earlier versions, once old enough that no running program
    // can still be writing them; nothing else.
    const struct {
        const char* name;
        std::chrono::seconds age;
        bool removed;
    } files[] = {
        {"zone-journal.json.fairezr-Ab12Cd.tmp", kLeftTemporaryFileAge, true},
        {"zone-journal.json.Ab12Cd", std::chrono::hours(3), true},
        {"zone-journal.json.Xy34Zt", kLeftTemporaryFileAge - std::chrono::seconds(30), false},
        {"zone-journal.json", std::chrono::hours(3), false},
        {"zone-journal.json.illisible", std::chrono::hours(3), false},
        {"zone-journal.json.2.illisible", std::chrono::hours(3), false},
        {"zone-journal.lock", std::chrono::hours(3), false},
        {"fairezr.ini", std::chrono::hours(3), false},
    };
    QStringList left;
    for (const auto& file : files) {
        putFile(dir_.filePath(file.name), "{}");
        QFile aged(dir_.filePath(file.name));
        ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTime().addSecs(-file.age.count()),
                                     QFileDevice::FileModificationTime));
        if (!file.removed) {
            left.append(file.name);
        }
    }
    left.sort();
    EXPECT_EQ(removeJournalFilesLeftBehind(folder()), 2);
    EXPECT_EQ(entries(), left);
}

#ifdef __linux__
// A system call of the journal's write that the kernel fails, as a failing or full disk does.
struct JournalFaultCase {
    const char* name;
    std::vector<long> calls;
    int error;
    bool replaced; // only the folder's flush, after the rename, failed
};

std::ostream& operator<<(std::ostream& stream, const JournalFaultCase& row) {
    return stream << row.name;
}

const JournalFaultCase kJournalFaultCases[] = {
    {"AWriteRefused", {SYS_write}, ENOSPC, false},
    {"TheFileFlushFails", {SYS_fdatasync}, EIO, false},
    {"TheCloseFails", {SYS_close}, EIO, false},
    {"TheRenameFails", test_support::renameSystemCalls(), EIO, false},
    {"TheFolderFlushFails", {SYS_fsync}, EIO, true},
};

class ZoneJournalFaultTest : public ZoneJournalFileTest,
                             public testing::WithParamInterface<JournalFaultCase> {};

TEST_P(ZoneJournalFaultTest, FailsTheWriteAndLeavesThePreviousJournalAndNoTemporaryFile) {
    const JournalFaultCase& row = GetParam();
    ASSERT_TRUE(done(writeZoneJournal(journal(), kZone)));
    std::vector<test_support::FailingSystemCall> failing;
    for (const long call : row.calls) {
        failing.push_back({call, row.error});
    }
    std::optional<fairezr::Result<void>> written;
    const std::string refused = test_support::runWithFailingSystemCalls(
        failing, [&] { written = writeZoneJournal(journal(), kLongerZone); });
    if (!refused.empty()) {
        GTEST_SKIP() << refused;
    }
    ASSERT_TRUE(written.has_value());
    ASSERT_FALSE(*written);
    // The system's own words, which reach the navigator's box: none of the program's.
    EXPECT_EQ(written->failure().reason, std::generic_category().message(row.error));
    EXPECT_EQ(journalSheet(journal()), row.replaced ? kLongerZone : kZone);
    EXPECT_EQ(entries(), QStringList{"zone-journal.json"});
}

INSTANTIATE_TEST_SUITE_P(Table, ZoneJournalFaultTest, testing::ValuesIn(kJournalFaultCases),
                         [](const testing::TestParamInfo<JournalFaultCase>& info) {
                             return info.param.name;
                         });

TEST_F(ZoneJournalFileTest, AFullDiskFailsTheWriteOfASmallJournalAndKeepsThePreviousOne) {
    // A few landmarks: the whole journal would fit in a write buffer, so that a writer that
    // buffers learns of the full disk only when it flushes.
    const QString small = dir_.filePath("petit");
    test_support::SmallTmpfs tmpfs(small, 64 * 1024);
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << tmpfs.error() << ": a full disk cannot be made here";
    }
    const QString journalPath = zoneJournalPath(small);
    ASSERT_TRUE(done(writeZoneJournal(journalPath, kZone)));
    const QByteArray previous = fileContent(journalPath);
    test_support::fillUp(small);
    const fairezr::Result<void> written = writeZoneJournal(journalPath, kLongerZone);
    ASSERT_FALSE(written);
    EXPECT_NE(written.failure().reason.find("No space left on device"), std::string::npos)
        << written.failure().reason;
    EXPECT_EQ(fileContent(journalPath), previous);
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"remplissage", "zone-journal.json"}));
}
#endif

} // namespace
} // namespace roadbook

int main(int argc, char** argv) {
    // The child program is found beside this one.
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
