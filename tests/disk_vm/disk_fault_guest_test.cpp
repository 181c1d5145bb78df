// The two writers on real file systems whose disk fails or fills up, inside the guest that
// tests/disk_vm/run.sh boots: ext4 and vfat on a device-mapper "flakey" target over a spare
// virtio disk, which dmsetup switches to failing every write and every flush (error_writes).
// A failed write must be reported, leave the previous file as it was, on the disk too (seen
// after the file system is checked and mounted again), and leave no temporary file.
#include "roadbook/zone_journal_file.h"
#include "roadbook/zr_file_writer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>

namespace {

// The spare disk that qemu gives the guest for these tests.
const QString kSpareDisk = QStringLiteral("/dev/vda");
const QString kFlakey = QStringLiteral("flakey");
const QString kFlakeyDevice = QStringLiteral("/dev/mapper/flakey");
const QString kMountPoint = QStringLiteral("/mnt/flakey");

// Runs a command of the guest; fails the test with its output when it fails.
::testing::AssertionResult run(const QString& program, const QStringList& arguments,
                               const QByteArray& input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return ::testing::AssertionFailure()
               << program.toStdString() << " " << arguments.join(' ').toStdString() << " failed ("
               << process.exitCode() << "): " << process.readAll().toStdString();
    }
    return ::testing::AssertionSuccess();
}

QString sectorsOf(const QString& device) {
    QProcess process;
    process.start(QStringLiteral("blockdev"), {QStringLiteral("--getsz"), device});
    process.waitForFinished();
    return QString::fromLatin1(process.readAll().trimmed());
}

enum class FileSystem { Ext4, Vfat };
enum class Writer { ZrFile, Journal };

struct DiskFaultCase {
    const char* name;
    FileSystem fileSystem;
    Writer writer;
};

std::ostream& operator<<(std::ostream& stream, const DiskFaultCase& row) {
    return stream << row.name;
}

const DiskFaultCase kDiskFaultCases[] = {
    {"ZrFileOnExt4", FileSystem::Ext4, Writer::ZrFile},
    {"ZrFileOnVfat", FileSystem::Vfat, Writer::ZrFile},
    {"JournalOnExt4", FileSystem::Ext4, Writer::Journal},
    {"JournalOnVfat", FileSystem::Vfat, Writer::Journal},
};

const roadbook::SheetTexts kOldZone{"00412\n01375\n02000\n", "POTEAU\nBORNE\nrocher\n", "", "2100"};
const roadbook::SheetTexts kNewZone{"00412\n01375\n02000\n02480\n", "POTEAU\nBORNE\nrocher\nPONT\n", "", ""};

// A file system on the flakey device, mounted, with the file of the case's writer in it.
class DiskFaultTest : public testing::TestWithParam<DiskFaultCase> {
protected:
    void SetUp() override {
        sectors_ = sectorsOf(kSpareDisk);
        ASSERT_FALSE(sectors_.isEmpty());
        ASSERT_TRUE(dmsetup({QStringLiteral("create"), kFlakey}, table(Table::Working)));
        ASSERT_TRUE(makeFileSystem());
        ASSERT_TRUE(QDir().mkpath(kMountPoint));
        ASSERT_TRUE(mountIt());
    }

    void TearDown() override {
        run(QStringLiteral("umount"), {kMountPoint});
        dmsetup({QStringLiteral("remove"), kFlakey});
    }

    // No udev runs in the guest: dmsetup makes the device nodes itself (DM_DISABLE_UDEV, set
    // by the guest's /init) and waits for no udev event.
    static ::testing::AssertionResult dmsetup(QStringList arguments, const QByteArray& input = {}) {
        arguments.prepend(QStringLiteral("--noudevsync"));
        return run(QStringLiteral("dmsetup"), arguments, input);
    }

    enum class Table { Working, FailingWrites };

    // Up for an hour, or down for an hour with every write and flush failing (reads go on).
    QByteArray table(Table kind) const {
        const QByteArray start = "0 " + sectors_.toLatin1() + " flakey " + kSpareDisk.toLatin1() + " 0 ";
        return kind == Table::Working ? start + "3600 0\n" : start + "0 3600 1 error_writes\n";
    }

    // The new table in place; suspending the device first writes out what the system held.
    ::testing::AssertionResult switchTo(Table kind) {
        for (const auto& [verb, input] : {std::pair{QStringLiteral("suspend"), QByteArray()},
                                          std::pair{QStringLiteral("load"), table(kind)},
                                          std::pair{QStringLiteral("resume"), QByteArray()}}) {
            if (auto done = dmsetup({verb, kFlakey}, input); !done) {
                return done;
            }
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult makeFileSystem() {
        return GetParam().fileSystem == FileSystem::Ext4
                   ? run(QStringLiteral("mke2fs"), {"-q", "-F", "-t", "ext4", kFlakeyDevice})
                   : run(QStringLiteral("mkfs.fat"), {kFlakeyDevice});
    }

    ::testing::AssertionResult mountIt() {
        const QString type = GetParam().fileSystem == FileSystem::Ext4 ? "ext4" : "vfat";
        return run(QStringLiteral("mount"), {"-t", type, kFlakeyDevice, kMountPoint});
    }

    // What the disk holds once it works again: unmounted, checked, mounted again.
    ::testing::AssertionResult remountFromTheDisk() {
        run(QStringLiteral("umount"), {kMountPoint});
        if (auto switched = switchTo(Table::Working); !switched) {
            return switched;
        }
        // e2fsck exits 1 when it mended something, fsck.fat likewise: both are fine here.
        QProcess check;
        check.start(GetParam().fileSystem == FileSystem::Ext4 ? "e2fsck" : "fsck.fat",
                    GetParam().fileSystem == FileSystem::Ext4 ? QStringList{"-f", "-y", kFlakeyDevice}
                                                              : QStringList{"-a", "-w", kFlakeyDevice});
        check.waitForFinished(120000);
        if (check.exitCode() > 1) {
            return ::testing::AssertionFailure()
                   << "the file system check failed: " << check.readAll().toStdString();
        }
        return mountIt();
    }

    QString path() const {
        return GetParam().writer == Writer::ZrFile ? QDir(kMountPoint).filePath("ZR.TXT")
                                                   : roadbook::zoneJournalPath(kMountPoint);
    }

    bool write(const roadbook::SheetTexts& sheet) {
        return GetParam().writer == Writer::ZrFile ? roadbook::writeZrFile(path(), zrFile(sheet)).ok()
                                                   : roadbook::writeZoneJournal(path(), sheet).ok();
    }

    static QByteArray zrFile(const roadbook::SheetTexts& sheet) {
        return (sheet.measuredList + sheet.commentList).toLatin1();
    }

    QByteArray expectedContent(const roadbook::SheetTexts& sheet) const {
        return GetParam().writer == Writer::ZrFile ? zrFile(sheet) : roadbook::zoneJournalBytes(sheet);
    }

    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    // The folder's names in order, the file system's own (lost+found) left out.
    static QStringList entries() {
        QStringList names =
            QDir(kMountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("lost+found"));
        names.sort();
        return names;
    }

    QString sectors_;
};

TEST_P(DiskFaultTest, AFailingDiskFailsTheWriteAndLeavesThePreviousFile) {
    ASSERT_TRUE(write(kOldZone));
    const QStringList before = entries();
    ASSERT_TRUE(switchTo(Table::FailingWrites));
    EXPECT_FALSE(write(kNewZone)) << "a write that the disk refused was reported done";
    EXPECT_EQ(entries(), before);
    ASSERT_TRUE(remountFromTheDisk());
    EXPECT_EQ(contentOf(path()), expectedContent(kOldZone));
    EXPECT_EQ(entries(), before);
    // The disk working again, the same write goes through.
    EXPECT_TRUE(write(kNewZone));
    ASSERT_TRUE(remountFromTheDisk());
    EXPECT_EQ(contentOf(path()), expectedContent(kNewZone));
}

TEST_P(DiskFaultTest, AFullFileSystemFailsTheWriteAndLeavesThePreviousFile) {
    ASSERT_TRUE(write(kOldZone));
    const QStringList before = entries();
    {
        QFile filler(QDir(kMountPoint).filePath("PLEIN"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    EXPECT_FALSE(write(kNewZone)) << "a write to a full file system was reported done";
    EXPECT_EQ(contentOf(path()), expectedContent(kOldZone));
    QStringList filled = before + QStringList{"PLEIN"};
    filled.sort();
    EXPECT_EQ(entries(), filled);
    ASSERT_TRUE(remountFromTheDisk());
    EXPECT_EQ(contentOf(path()), expectedContent(kOldZone));
}

INSTANTIATE_TEST_SUITE_P(Table, DiskFaultTest, testing::ValuesIn(kDiskFaultCases),
                         [](const testing::TestParamInfo<DiskFaultCase>& info) { return info.param.name; });

} // namespace
