#include "zr_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace roadbook {
namespace {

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
    EXPECT_EQ(writeZrFile(target, kNewContent), ZrWriteResult::Written);
    EXPECT_EQ(contentOf(target), kNewContent);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterTest, ReplacesAnExistingFileWhole) {
    const QString target = path("zone.txt");
    writeFile(target, kOldContent + kOldContent);
    EXPECT_EQ(writeZrFile(target, kNewContent), ZrWriteResult::Written);
    EXPECT_EQ(contentOf(target), kNewContent);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterTest, EmptyContentCreatesOrEmptiesTheFile) {
    const QString existing = path("ancienne.txt");
    writeFile(existing, kOldContent);
    const QString created = path("nouvelle.txt");
    EXPECT_EQ(writeZrFile(existing, QByteArray()), ZrWriteResult::Written);
    EXPECT_EQ(writeZrFile(created, QByteArray()), ZrWriteResult::Written);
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
    EXPECT_EQ(writeZrFile(target, kNewContent), ZrWriteResult::CannotCreate);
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
    constexpr ZrWriteResult kExpected = ZrWriteResult::CannotCreate;
#else
    constexpr ZrWriteResult kExpected = ZrWriteResult::Written;
#endif
    const QString target = path("zone.txt");
    writeFile(target, kOldContent);
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const ZrWriteResult result = writeZrFile(target, kNewContent);
    reader.close();
    EXPECT_EQ(result, kExpected);
    EXPECT_EQ(contentOf(target), result == ZrWriteResult::Written ? kNewContent : kOldContent);
    EXPECT_EQ(entriesOf(dir_.path()), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterTest, FolderOfThatNameIsNotReplaced) {
    const QString target = path("zone.txt");
    ASSERT_TRUE(QDir().mkdir(target));
    EXPECT_EQ(writeZrFile(target, kNewContent), ZrWriteResult::CannotCreate);
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(ZrFileWriterTest, MissingFolderCannotBeCreatedIn) {
    EXPECT_EQ(writeZrFile(path("absent/zone.txt"), kNewContent), ZrWriteResult::CannotCreate);
    EXPECT_TRUE(entriesOf(dir_.path()).isEmpty());
}

#ifdef __linux__
bool isRoot() {
    return geteuid() == 0;
}

// The folders that cannot be written and the full disk, which need Linux: Windows has neither
// the mounts nor a folder mode that stops a file from being created in it. As root they are
// small tmpfs mounts of the test's own, in a mount namespace of this process where it can have
// one, so that nothing outlives the process; TearDown unmounts them in any case.
class ZrFileWriterOnLinuxTest : public ZrFileWriterTest {
protected:
    static void SetUpTestSuite() {
        if (isRoot() && unshare(CLONE_NEWNS) == 0) {
            // Keep this process's mounts from propagating back to the system's namespace.
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                FAIL() << "cannot make the test's mount namespace private: " << std::strerror(errno);
            }
        }
    }

    void TearDown() override {
        if (mountPoint_) {
            if (umount(mountPoint_->toLocal8Bit().constData()) != 0) {
                ADD_FAILURE() << "cannot unmount " << mountPoint_->toStdString() << ": "
                              << std::strerror(errno) << "; detaching it";
                umount2(mountPoint_->toLocal8Bit().constData(), MNT_DETACH);
            }
        }
        if (lockedFolder_) {
            QFile::setPermissions(*lockedFolder_,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // A folder of its own tmpfs of `size` bytes; false when this process may not mount.
    bool mountTmpfs(const QString& folder, qint64 size) {
        if (!QDir().mkpath(folder)) {
            ADD_FAILURE() << "cannot create " << folder.toStdString();
            return false;
        }
        const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
        if (mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                  options.constData()) != 0) {
            return false;
        }
        mountPoint_ = folder;
        return true;
    }

    bool remountReadOnly() {
        return mount("tmpfs", mountPoint_->toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                     nullptr) == 0;
    }

    // Writes into `folder` until the file system refuses another byte.
    static void fillUp(const QString& folder) {
        QFile filler(QDir(folder).filePath("remplissage"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }

    std::optional<QString> mountPoint_;
    std::optional<QString> lockedFolder_;
};

TEST_F(ZrFileWriterOnLinuxTest, FolderThatCannotBeWrittenKeepsItsFile) {
    const QString folder = path("verrouille");
    const QString existing = QDir(folder).filePath("zone.txt");
    if (isRoot()) {
        if (!mountTmpfs(folder, 64 * 1024)) {
            GTEST_SKIP() << "root without the right to mount a tmpfs (" << std::strerror(errno)
                         << "): an unwritable folder cannot be made here";
        }
        writeFile(existing, kOldContent);
        ASSERT_TRUE(remountReadOnly()) << std::strerror(errno);
    } else {
        ASSERT_TRUE(QDir().mkdir(folder));
        writeFile(existing, kOldContent);
        lockedFolder_ = folder;
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    EXPECT_EQ(writeZrFile(existing, kNewContent), ZrWriteResult::CannotCreate);
    EXPECT_EQ(writeZrFile(QDir(folder).filePath("nouvelle.txt"), kNewContent), ZrWriteResult::CannotCreate);
    EXPECT_EQ(contentOf(existing), kOldContent);
    EXPECT_EQ(entriesOf(folder), QStringList{"zone.txt"});
}

TEST_F(ZrFileWriterOnLinuxTest, FullDiskFailsTheWriteAndKeepsTheOldFile) {
    if (!isRoot()) {
        GTEST_SKIP() << "a full disk needs a tmpfs of the test's own, and mounting one needs root";
    }
    const QString folder = path("plein");
    if (!mountTmpfs(folder, 64 * 1024)) {
        GTEST_SKIP() << "root without the right to mount a tmpfs (" << std::strerror(errno)
                     << "): a full disk cannot be made here";
    }
    const QString existing = QDir(folder).filePath("zone.txt");
    writeFile(existing, kOldContent);
    fillUp(folder);
    const QByteArray largeContent = kNewContent.repeated(1000);

    EXPECT_EQ(writeZrFile(existing, largeContent), ZrWriteResult::WriteFailed);
    EXPECT_EQ(writeZrFile(QDir(folder).filePath("nouvelle.txt"), largeContent), ZrWriteResult::WriteFailed);
    EXPECT_EQ(contentOf(existing), kOldContent);
    EXPECT_EQ(entriesOf(folder), (QStringList{"remplissage", "zone.txt"}));

    // With room again the same write goes through: it was the disk that refused.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath("remplissage")));
    EXPECT_EQ(writeZrFile(existing, largeContent), ZrWriteResult::Written);
    EXPECT_EQ(contentOf(existing), largeContent);
}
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
    ZrWriteResult expected;
};

std::ostream& operator<<(std::ostream& stream, const DeviceCase& row) {
    return stream << row.name;
}

constexpr qint64 kWhole = std::numeric_limits<qint64>::max();
const qint64 kNewSize = kNewContent.size();

const DeviceCase kDeviceCases[] = {
    {"TakesAllAtOnce", kWhole, kWhole, ZrWriteResult::Written},
    {"TakesAllInSmallPieces", kNewSize, 7, ZrWriteResult::Written},
    {"TakesNothing", 0, kWhole, ZrWriteResult::WriteFailed},
    {"FailsAfterTenBytes", 10, kWhole, ZrWriteResult::WriteFailed},
    {"FailsAfterTenBytesInPieces", 10, 3, ZrWriteResult::WriteFailed},
    {"FailsOneByteShort", kNewSize - 1, kWhole, ZrWriteResult::WriteFailed},
};

class ZrContentDeviceTest : public testing::TestWithParam<DeviceCase> {};

TEST_P(ZrContentDeviceTest, ReportsAShortWrite) {
    const DeviceCase& row = GetParam();
    FailingDevice device(row.capacity, row.piece);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(writeZrContent(device, kNewContent), row.expected);
    EXPECT_EQ(device.taken(), kNewContent.left(row.capacity));
}

INSTANTIATE_TEST_SUITE_P(Table, ZrContentDeviceTest, testing::ValuesIn(kDeviceCases),
                         [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

TEST(ZrWriteErrorTextTest, NamesTheFileOrTheStream) {
    const QString name = "/home/pilote/ZR 12 %1.txt";
    EXPECT_EQ(zrWriteErrorText(ZrWriteResult::CannotCreate, name),
              u"Impossible de créer le fichier /home/pilote/ZR 12 %1.txt");
    EXPECT_EQ(zrWriteErrorText(ZrWriteResult::WriteFailed, name), u"Erreur d'écriture dans le flux");
    EXPECT_TRUE(zrWriteErrorText(ZrWriteResult::Written, name).isEmpty());
}

} // namespace
} // namespace roadbook
