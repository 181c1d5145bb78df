#include "roadbook/file_replacement.h"
#include "roadbook/zr_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <system_error>
#include <vector>

#ifdef __linux__
#include "tests/support/failing_system_calls.h"
#include "tests/support/small_tmpfs.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#endif

namespace roadbook {

namespace {

// What a write gave, for comparisons: done, or the kind of its failure.
enum class Outcome { Written, CannotCreate, WriteFailed };

// Failure messages name the outcome instead of showing its bytes.
void PrintTo(Outcome outcome, std::ostream* stream) {
    constexpr const char* kNames[] = {"Written", "CannotCreate", "WriteFailed"};
    *stream << kNames[static_cast<int>(outcome)];
}

Outcome outcomeOf(const ZrWriteResult& result) {
    if (result) {
        return Outcome::Written;
    }
    return result.failure().kind == ZrWriteFailure::CannotCreate ? Outcome::CannotCreate
                                                                 : Outcome::WriteFailed;
}

const QByteArray kOldContent = "00100 ancien repere\r\n00200 ancien repere\r\n";
const QByteArray kNewContent = "00432 POTEAU\r\n01443 BORNE INCENDIE\r\n";

QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// Every entry of the folder, hidden ones included: a temporary file left behind shows here.
QStringList entriesOf(const QString& folder) {
    QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

// The writer on a real file system, in a temporary folder of the test's own.
class ZrFileWriterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(ZrFileWriterTest, CreatesTheFileWithExactlyTheContent) {
    const QString target = path("zone.txt");
    EXPECT_EQ(outcomeOf(writeZrFile(target, kNewContent)), Outcome::Written);
    EXPECT_EQ(contentOf(target), kNewContent);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterTest, ReplacesAnExistingFileWhole) {
    const QString target = path("zone.txt");
    writeFile(target, kOldContent + kOldContent);
    EXPECT_EQ(outcomeOf(writeZrFile(target, kNewContent)), Outcome::Written);
    EXPECT_EQ(contentOf(target), kNewContent);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterTest, EmptyContentCreatesOrEmptiesTheFile) {
    const QString existing = path("ancienne.txt");
    writeFile(existing, kOldContent);
    const QString created = path("nouvelle.txt");
    EXPECT_EQ(outcomeOf(writeZrFile(existing, QByteArray())), Outcome::Written);
    EXPECT_EQ(outcomeOf(writeZrFile(created, QByteArray())), Outcome::Written);
    EXPECT_EQ(QFile(existing).size(), 0);
    ASSERT_TRUE(QFile::exists(created));
    EXPECT_EQ(QFile(created).size(), 0);
}

TEST_F(ZrFileWriterTest, ReadOnlyFileIsNotReplaced) {
    // As root too: renaming over it would work, but its owner made it read-only.
    const QString target = path("zone.txt");
    writeFile(target, kOldContent);
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(target, readOnly));
    EXPECT_EQ(outcomeOf(writeZrFile(target, kNewContent)), Outcome::CannotCreate);
    EXPECT_EQ(contentOf(target), kOldContent);
    constexpr QFileDevice::Permissions kModeBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
        QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(target) & kModeBits, readOnly);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterTest, FileHeldOpenIsReplacedWholeOrKeptWhole) {
    // Windows replaces no file that another handle holds open, as a spreadsheet does with the
    // zone it shows; the writer must then say so and keep the old file, never half-write it.
#ifdef Q_OS_WIN
    constexpr Outcome kExpected = Outcome::CannotCreate;
#else
    constexpr Outcome kExpected = Outcome::Written;
#endif
    const QString target = path("zone.txt");
    writeFile(target, kOldContent);
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const Outcome result = outcomeOf(writeZrFile(target, kNewContent));
    reader.close();
    EXPECT_EQ(result, kExpected);
    EXPECT_EQ(contentOf(target), result == Outcome::Written ? kNewContent : kOldContent);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterTest, FolderOfThatNameIsNotReplaced) {
    const QString target = path("zone.txt");
    ASSERT_TRUE(QDir().mkdir(target));
    EXPECT_EQ(outcomeOf(writeZrFile(target, kNewContent)), Outcome::CannotCreate);
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(ZrFileWriterTest, MissingFolderCannotBeCreatedIn) {
    EXPECT_EQ(outcomeOf(writeZrFile(path("absent/zone.txt"), kNewContent)), Outcome::CannotCreate);
    EXPECT_TRUE(entriesOf(dir_.path()).isEmpty());
}

// Gives `path` a modification time `age` ago.
void age(const QString& path, std::chrono::seconds age) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age.count()),
                                 QFileDevice::FileModificationTime));
}

TEST_F(ZrFileWriterTest, TemporaryFilesThatAKilledRunLeftInTheFolderGoAtTheNextWrite) {
    // Those of this program, by their name, once they are old enough that no running program
    // can still be writing them; nothing else.
    const struct {
        const char* name;
        std::chrono::seconds age;
        bool removed;
    } files[] = {
        {"zone.txt.fairezr-Ab12Cd.tmp", kLeftTemporaryFileAge, true},
        {"ZR 7 finale.txt.fairezr-zzzzzz.tmp", std::chrono::hours(24 * 40), true},
        {"zone.txt.fairezr-Xy34Zt.tmp", kLeftTemporaryFileAge - std::chrono::seconds(30), false},
        {"zone.txt.Ab12Cd", std::chrono::hours(24), false},
        {"zone.txt.fairezr-Ab12C.tmp", std::chrono::hours(24), false},
        {"zone.txt.fairezr-Ab12Cd.tmp.txt", std::chrono::hours(24), false},
        {"releve.txt", std::chrono::hours(24), false},
    };
    QStringList left{"zone.txt"};
    for (const auto& file : files) {
        writeFile(path(file.name), kOldContent);
        age(path(file.name), file.age);
        if (!file.removed) {
            left.append(file.name);
        }
    }
    ASSERT_TRUE(QDir().mkdir(path("ancien.txt.fairezr-Ab12Cd.tmp")));
    left.append("ancien.txt.fairezr-Ab12Cd.tmp");
    left.sort();

    EXPECT_EQ(outcomeOf(writeZrFile(path("zone.txt"), kNewContent)), Outcome::Written);
    EXPECT_EQ(entriesOf(dir_.path()), left);
}

#ifdef __linux__
bool isRoot() {
    return geteuid() == 0;
}

// The folders that cannot be written and the full disk, which need Linux: Windows has neither
// the mounts nor a folder mode that stops a file from being created in it. As root they are
// small tmpfs mounts of the test's own (test_support::SmallTmpfs).
class ZrFileWriterOnLinuxTest : public ZrFileWriterTest {
protected:
    void TearDown() override {
        tmpfs_.reset();
        if (lockedFolder_) {
            QFile::setPermissions(*lockedFolder_,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // A folder of its own tmpfs of `size` bytes; false when this process may not mount, with
    // the reason in mountRefusal().
    bool mountTmpfs(const QString& folder, qint64 size) {
        tmpfs_.emplace(folder, size);
        return tmpfs_->mounted();
    }
    const std::string& mountRefusal() const { return tmpfs_->error(); }

    bool remountReadOnly() { return tmpfs_->remountReadOnly(); }

    std::optional<test_support::SmallTmpfs> tmpfs_;
    std::optional<QString> lockedFolder_;
};

TEST_F(ZrFileWriterOnLinuxTest, FolderAndFileThatCannotBeWrittenAreKept) {
    const QString folder = path("verrouille");
    const QString existing = QDir(folder).filePath("zone.txt");
    if (isRoot()) {
        if (!mountTmpfs(folder, 64 * 1024)) {
            GTEST_SKIP() << mountRefusal() << ": an unwritable folder cannot be made here";
        }
        writeFile(existing, kOldContent);
        ASSERT_TRUE(remountReadOnly()) << std::strerror(errno);
    } else {
        ASSERT_TRUE(QDir().mkdir(folder));
        writeFile(existing, kOldContent);
        ASSERT_TRUE(QFile::setPermissions(existing, QFileDevice::ReadOwner));
        lockedFolder_ = folder;
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    EXPECT_EQ(outcomeOf(writeZrFile(existing, kNewContent)), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf(writeZrFile(QDir(folder).filePath("nouvelle.txt"), kNewContent)),
              Outcome::CannotCreate);
    EXPECT_EQ(contentOf(existing), kOldContent);
    EXPECT_EQ(entriesOf(folder), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterOnLinuxTest, FullDiskFailsTheWriteAndKeepsTheOldFile) {
    if (!isRoot()) {
        GTEST_SKIP() << "a full disk needs a tmpfs of the test's own, and mounting one needs root";
    }
    const QString folder = path("plein");
    if (!mountTmpfs(folder, 64 * 1024)) {
        GTEST_SKIP() << mountRefusal() << ": a full disk cannot be made here";
    }
    const QString existing = QDir(folder).filePath("zone.txt");
    writeFile(existing, kOldContent);
    test_support::fillUp(folder);
    const QByteArray largeContent = kNewContent.repeated(1000);

    EXPECT_EQ(outcomeOf(writeZrFile(existing, largeContent)), Outcome::WriteFailed);
    EXPECT_EQ(outcomeOf(writeZrFile(QDir(folder).filePath("nouvelle.txt"), largeContent)),
              Outcome::WriteFailed);
    EXPECT_EQ(contentOf(existing), kOldContent);
    EXPECT_EQ(entriesOf(folder), (QStringList{"remplissage", "zone.txt"}));

    // With room again the same write goes through: it was the disk that refused.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath("remplissage")));
    EXPECT_EQ(outcomeOf(writeZrFile(existing, largeContent)), Outcome::Written);
    EXPECT_EQ(contentOf(existing), largeContent);
}
#endif

#ifdef __linux__
QByteArray nativeName(const QString& path) {
    return QFile::encodeName(path);
}

// The type bits of what `path` names itself, a link not followed; 0 when nothing is there.
mode_t fileTypeOf(const QString& path) {
    struct stat status {};
    if (lstat(nativeName(path).constData(), &status) != 0) {
        return 0;
    }
    return status.st_mode & S_IFMT;
}

ino_t inodeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(stat(nativeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_ino;
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(stat(nativeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// A zone large enough to fill a pipe several times over: 6000 landmarks.
const QByteArray kLargeContent = kNewContent.repeated(3000);

// The other end of a FIFO, as a program waiting for the zone holds it: opened before the writer
// comes, read in a thread of its own up to `limit` bytes, then closed. It holds a write end too,
// so that it reads no end of file before the writer has come and gone; stop() lets it go.
class FifoReader {
public:
    FifoReader(const QString& path, qsizetype limit) {
        readEnd_ = open(nativeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        spareWriteEnd_ = open(nativeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (readEnd_ < 0 || spareWriteEnd_ < 0) {
            ADD_FAILURE() << "cannot open the FIFO " << path.toStdString() << ": " << std::strerror(errno);
            return;
        }
        fcntl(readEnd_, F_SETFL, fcntl(readEnd_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this, limit] {
            char buffer[4096];
            while (received_.size() < limit) {
                const auto wanted =
                    static_cast<size_t>(std::min<qsizetype>(sizeof buffer, limit - received_.size()));
                const ssize_t count = read(readEnd_, buffer, wanted);
                if (count <= 0) {
                    break;
                }
                received_.append(buffer, count);
            }
            close(readEnd_);
        });
    }

    ~FifoReader() { stop(); }

    // What the reader received, once the writer is done.
    QByteArray stop() {
        if (spareWriteEnd_ >= 0) {
            close(spareWriteEnd_);
            spareWriteEnd_ = -1;
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        return received_;
    }

private:
    int readEnd_ = -1;
    int spareWriteEnd_ = -1;
    std::thread thread_;
    QByteArray received_;
};

TEST_F(ZrFileWriterTest, FifoIsWrittenToNotReplaced) {
    const QString fifo = path("vers-roadbook");
    ASSERT_EQ(mkfifo(nativeName(fifo).constData(), 0600), 0) << std::strerror(errno);

    // No reader: the zone has nowhere to go, and the program must not wait for one.
    EXPECT_EQ(outcomeOf(writeZrFile(fifo, kNewContent)), Outcome::CannotCreate);
    EXPECT_EQ(fileTypeOf(fifo), S_IFIFO);

    // A reader that takes it all, more than the pipe holds at once.
    FifoReader reader(fifo, kLargeContent.size() + 1);
    EXPECT_EQ(outcomeOf(writeZrFile(fifo, kLargeContent)), Outcome::Written);
    EXPECT_EQ(reader.stop(), kLargeContent);
    EXPECT_EQ(fileTypeOf(fifo), S_IFIFO);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"vers-roadbook"});
}

TEST_F(ZrFileWriterTest, FifoWhoseReaderGoesAwayFailsTheWriteAndTheProgramGoesOn) {
    const QString fifo = path("vers-roadbook");
    ASSERT_EQ(mkfifo(nativeName(fifo).constData(), 0600), 0) << std::strerror(errno);
    FifoReader reader(fifo, 100);
    EXPECT_EQ(outcomeOf(writeZrFile(fifo, kLargeContent)), Outcome::WriteFailed);
    EXPECT_EQ(reader.stop(), kLargeContent.left(100));
    EXPECT_EQ(fileTypeOf(fifo), S_IFIFO);
}

struct DeviceFileCase {
    const char* name;
    const char* systemDevice; // the system's own node, used where this process may not make one
    unsigned int minor;       // of the memory devices, major 1
    Outcome expected;
};

std::ostream& operator<<(std::ostream& stream, const DeviceFileCase& row) {
    return stream << row.name;
}

const DeviceFileCase kDeviceFileCases[] = {
    {"NullDeviceTakesEverything", "/dev/null", 3, Outcome::Written},
    {"FullDeviceFailsTheWrite", "/dev/full", 7, Outcome::WriteFailed},
};

class ZrDeviceFileTest : public ZrFileWriterTest, public testing::WithParamInterface<DeviceFileCase> {};

TEST_P(ZrDeviceFileTest, IsWrittenToNotReplaced) {
    const DeviceFileCase& row = GetParam();
    // As root the writer gets a node of its own to write to: a fault would then replace that
    // node, never the system's.
    QString device = path("peripherique");
    if (mknod(nativeName(device).constData(), S_IFCHR | 0666, makedev(1, row.minor)) != 0) {
        if (isRoot()) {
            GTEST_SKIP() << "root cannot make a device node here: " << std::strerror(errno);
        }
        device = row.systemDevice;
    }
    EXPECT_EQ(outcomeOf(writeZrFile(device, kNewContent)), row.expected);
    EXPECT_EQ(fileTypeOf(device), S_IFCHR);
}

INSTANTIATE_TEST_SUITE_P(Table, ZrDeviceFileTest, testing::ValuesIn(kDeviceFileCases),
                         [](const testing::TestParamInfo<DeviceFileCase>& info) { return info.param.name; });

// Root's CAP_DAC_OVERRIDE set aside while it lives, so that folder and file modes bind root too.
class WithoutOverridingModes {
public:
    WithoutOverridingModes() {
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            ADD_FAILURE() << "capget: " << std::strerror(errno);
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
        EXPECT_EQ(syscall(SYS_capset, &header_, reduced), 0) << "capset: " << std::strerror(errno);
    }

    ~WithoutOverridingModes() { syscall(SYS_capset, &header_, saved_); }

    WithoutOverridingModes(const WithoutOverridingModes&) = delete;
    WithoutOverridingModes& operator=(const WithoutOverridingModes&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

TEST_F(ZrFileWriterTest, FolderWhereNoFileCanBeMadeHasItsWritableFileWrittenInPlace) {
    const QString folder = path("verrouille");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString writable = QDir(folder).filePath("zone.txt");
    const QString readOnly = QDir(folder).filePath("protegee.txt");
    writeFile(writable, kOldContent);
    writeFile(readOnly, kOldContent);
    ASSERT_EQ(chmod(nativeName(writable).constData(), 0604), 0);
    ASSERT_EQ(chmod(nativeName(readOnly).constData(), 0444), 0);
    const ino_t inode = inodeOf(writable);
    ASSERT_EQ(chmod(nativeName(folder).constData(), 0500), 0);
    {
        const WithoutOverridingModes modesBindRootToo;
        EXPECT_EQ(outcomeOf(writeZrFile(writable, kNewContent)), Outcome::Written);
        EXPECT_EQ(outcomeOf(writeZrFile(readOnly, kNewContent)), Outcome::CannotCreate);
        EXPECT_EQ(outcomeOf(writeZrFile(QDir(folder).filePath("nouvelle.txt"), kNewContent)),
                  Outcome::CannotCreate);
    }
    ASSERT_EQ(chmod(nativeName(folder).constData(), 0700), 0);
    EXPECT_EQ(contentOf(writable), kNewContent);
    EXPECT_EQ(inodeOf(writable), inode);
    EXPECT_EQ(modeOf(writable), 0604U);
    EXPECT_EQ(contentOf(readOnly), kOldContent);
    EXPECT_EQ(entriesOf(folder), (QStringList{"protegee.txt", "zone.txt"}));
}

struct LinkCase {
    const char* name;
    bool targetExists;
};

std::ostream& operator<<(std::ostream& stream, const LinkCase& row) {
    return stream << row.name;
}

const LinkCase kLinkCases[] = {
    {"ToAFile", true},
    {"ToNothingYet", false},
};

class ZrFileLinkTest : public ZrFileWriterTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(ZrFileLinkTest, IsFollowedAndStaysALink) {
    ASSERT_TRUE(QDir().mkdir(path("zones")));
    const QString target = path("zones/zone.txt");
    if (GetParam().targetExists) {
        writeFile(target, kOldContent);
    }
    const QString link = path("raccourci.txt");
    ASSERT_TRUE(QFile::link("zones/zone.txt", link));
    EXPECT_EQ(outcomeOf(writeZrFile(link, kNewContent)), Outcome::Written);
    EXPECT_EQ(fileTypeOf(link), S_IFLNK);
    EXPECT_EQ(contentOf(target), kNewContent);
    EXPECT_EQ(entriesOf(path("zones")), QStringList{"zone.txt"});
}

INSTANTIATE_TEST_SUITE_P(Table, ZrFileLinkTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// Two links in a folder: one to a file that holds the old content, one to a name with no file.
struct LinksNotToFollow {
    QString target;
    QString toTarget;
    QString nothing;
    QString toNothing;
};

LinksNotToFollow plantLinks(const QString& folder, const QString& target, const QString& nothing) {
    writeFile(target, kOldContent);
    const LinksNotToFollow links{target, QDir(folder).filePath("vers-zone.txt"), nothing,
                                 QDir(folder).filePath("vers-rien.txt")};
    EXPECT_TRUE(QFile::link(target, links.toTarget));
    EXPECT_TRUE(QFile::link(nothing, links.toNothing));
    return links;
}

// The writer follows neither link, and nothing behind them changes.
void expectNeitherFollowed(const LinksNotToFollow& links) {
    EXPECT_EQ(outcomeOf(writeZrFile(links.toTarget, kNewContent)), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf(writeZrFile(links.toNothing, kNewContent)), Outcome::CannotCreate);
    EXPECT_EQ(contentOf(links.target), kOldContent);
    EXPECT_FALSE(QFile::exists(links.nothing));
    EXPECT_EQ(fileTypeOf(links.toTarget), S_IFLNK);
}

// Links that the kernel declines to follow are not followed by other means: the writer leaves
// the following to the kernel's own open. Here a mount that follows no link at all.
TEST_F(ZrFileWriterOnLinuxTest, LinksTheKernelDoesNotFollowAreRefused) {
    if (!isRoot()) {
        GTEST_SKIP() << "a file system that follows no link needs a mount of the test's own, and root";
    }
    const QString folder = path("sans-liens");
    if (!mountTmpfs(folder, 64 * 1024)) {
        GTEST_SKIP() << mountRefusal();
    }
    ASSERT_EQ(mount(nullptr, nativeName(folder).constData(), nullptr,
                    MS_REMOUNT | MS_BIND | MS_NOSUID | MS_NODEV | MS_NOSYMFOLLOW, nullptr),
              0)
        << std::strerror(errno);
    expectNeitherFollowed(plantLinks(folder, path("zone.txt"), path("absente.txt")));
}

bool kernelProtectsStickyFolderLinks() {
    QFile setting("/proc/sys/fs/protected_symlinks");
    return setting.open(QIODevice::ReadOnly) && setting.readAll().trimmed() == "1";
}

// The case the kernel's protection is for: another user plants a link in a shared folder such
// as /tmp, pointing at a file of the user who is to write there.
TEST_F(ZrFileWriterTest, LinkOfAnotherUserInStickyFolderIsRefusedWhereTheKernelProtectsSuchLinks) {
    if (!isRoot() || !kernelProtectsStickyFolderLinks()) {
        GTEST_SKIP() << "needs root, to give a link to another user, and fs.protected_symlinks = 1";
    }
    constexpr uid_t kAnotherUser = 65534;
    const QString shared = path("partage");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(chmod(nativeName(shared).constData(), 01777), 0);
    const LinksNotToFollow planted = plantLinks(shared, path("a-moi.txt"), path("absente.txt"));
    ASSERT_EQ(lchown(nativeName(planted.toTarget).constData(), kAnotherUser, kAnotherUser), 0);
    ASSERT_EQ(lchown(nativeName(planted.toNothing).constData(), kAnotherUser, kAnotherUser), 0);
    expectNeitherFollowed(planted);
}

// A system call of the write that the kernel fails, as a failing or full disk fails it.
struct InjectedFaultCase {
    const char* name;
    std::vector<long> calls;
    int error;
    Outcome expected;
    bool replaced; // the new content is in place: only the folder's flush, after the rename, failed
};

std::ostream& operator<<(std::ostream& stream, const InjectedFaultCase& row) {
    return stream << row.name;
}

const InjectedFaultCase kInjectedFaultCases[] = {
    {"AWriteRefused", {SYS_write}, ENOSPC, Outcome::WriteFailed, false},
    {"TheFileFlushFails", {SYS_fdatasync}, EIO, Outcome::WriteFailed, false},
    {"TheCloseFails", {SYS_close}, EIO, Outcome::WriteFailed, false},
    {"TheRenameFails", test_support::renameSystemCalls(), EIO, Outcome::CannotCreate, false},
    {"TheFolderFlushFails", {SYS_fsync}, EIO, Outcome::WriteFailed, true},
    {"TheFileSystemHasNoFolderFlush", {SYS_fsync}, EINVAL, Outcome::Written, true},
};

class ZrFileInjectedFaultTest : public ZrFileWriterTest,
                                public testing::WithParamInterface<InjectedFaultCase> {};

TEST_P(ZrFileInjectedFaultTest, IsReportedAndLeavesTheOldFileAndNoTemporaryFile) {
    const InjectedFaultCase& row = GetParam();
    const QString target = path("zone.txt");
    writeFile(target, kOldContent);
    std::vector<test_support::FailingSystemCall> failing;
    for (const long call : row.calls) {
        failing.push_back({call, row.error});
    }
    std::optional<ZrWriteResult> written;
    const std::string refused =
        test_support::runWithFailingSystemCalls(failing, [&] { written = writeZrFile(target, kNewContent); });
    if (!refused.empty()) {
        GTEST_SKIP() << refused;
    }
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(outcomeOf(*written), row.expected);
    if (!*written) {
        // The system's own words, which reach the navigator's box: none of the program's.
        EXPECT_EQ(written->failure().reason, std::generic_category().message(row.error));
    }
    EXPECT_EQ(contentOf(target), row.replaced ? kNewContent : kOldContent);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

INSTANTIATE_TEST_SUITE_P(Table, ZrFileInjectedFaultTest, testing::ValuesIn(kInjectedFaultCases),
                         [](const testing::TestParamInfo<InjectedFaultCase>& info) {
                             return info.param.name;
                         });
#endif

// A device that takes at most `capacity` bytes, `piece` bytes a write at most, then fails.
class FailingDevice : public QIODevice {
public:
    FailingDevice(qint64 capacity, qint64 piece) : capacity_(capacity), piece_(piece) {}

    const QByteArray& taken() const { return taken_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override {
        const qint64 room = capacity_ - taken_.size();
        if (room <= 0) {
            return -1;
        }
        const qint64 count = std::min({size, room, piece_});
        taken_.append(data, count);
        return count;
    }

private:
    qint64 capacity_;
    qint64 piece_;
    QByteArray taken_;
};

struct DeviceCase {
    const char* name;
    qint64 capacity;
    qint64 piece;
    Outcome expected;
};

std::ostream& operator<<(std::ostream& stream, const DeviceCase& row) {
    return stream << row.name;
}

constexpr qint64 kWhole = std::numeric_limits<qint64>::max();
const qint64 kNewSize = kNewContent.size();

const DeviceCase kDeviceCases[] = {
    {"TakesAllAtOnce", kWhole, kWhole, Outcome::Written},
    {"TakesAllInSmallPieces", kNewSize, 7, Outcome::Written},
    {"TakesNothing", 0, kWhole, Outcome::WriteFailed},
    {"FailsAfterTenBytes", 10, kWhole, Outcome::WriteFailed},
    {"FailsAfterTenBytesInPieces", 10, 3, Outcome::WriteFailed},
    {"FailsOneByteShort", kNewSize - 1, kWhole, Outcome::WriteFailed},
};

class ZrContentDeviceTest : public testing::TestWithParam<DeviceCase> {};

TEST_P(ZrContentDeviceTest, ReportsAShortWrite) {
    const DeviceCase& row = GetParam();
    FailingDevice device(row.capacity, row.piece);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(outcomeOf(writeZrContent(device, kNewContent)), row.expected);
    EXPECT_EQ(device.taken(), kNewContent.left(row.capacity));
}

INSTANTIATE_TEST_SUITE_P(Table, ZrContentDeviceTest, testing::ValuesIn(kDeviceCases),
                         [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

// The message names the file or the stream, then gives the system's reason on a line of its own.
TEST(ZrWriteErrorTextTest, NamesTheFileOrTheStreamThenTheSystemsReason) {
    using namespace Qt::StringLiterals;
    const QString name = "/home/pilote/ZR 12 %1.txt";
    const struct {
        const char* row;
        fairezr::Failure<ZrWriteFailure> failure;
        QString text;
    } cases[] = {
        {"cannot create",
         {ZrWriteFailure::CannotCreate, "Read-only file system"},
         u"Impossible de créer le fichier /home/pilote/ZR 12 %1.txt.\nRead-only file system"_s},
        {"write failed",
         {ZrWriteFailure::WriteFailed, "No space left on device"},
         u"Erreur d'écriture dans le flux.\nNo space left on device"_s},
        {"cannot create, no reason",
         {ZrWriteFailure::CannotCreate, ""},
         u"Impossible de créer le fichier /home/pilote/ZR 12 %1.txt"_s},
        {"write failed, no reason", {ZrWriteFailure::WriteFailed, ""}, u"Erreur d'écriture dans le flux"_s},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(zrWriteErrorText(row.failure, name), row.text) << row.row;
    }
}

} // namespace
} // namespace roadbook
