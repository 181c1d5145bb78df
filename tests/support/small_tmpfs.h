#pragma once

// Small file systems of a test's own (Linux, as root), so that a full disk or a read-only one is
// the kernel's own, not a stand-in: tmpfs mounts in a mount namespace of the test process.

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace test_support {

// Why this process may not make mounts of its own; empty when it may. The first call moves the
// process into a mount namespace of its own, made private, so that nothing it mounts shows
// outside or outlives it; where it can have none, mounts go in the system's namespace, and each
// SmallTmpfs unmounts its own in any case.
inline const std::string& whyNoMountsOfItsOwn() {
    static const std::string refusal = []() -> std::string {
        if (geteuid() != 0) {
            return "mounting a file system needs root";
        }
        // Where "/" is no mount point (a chroot, some containers) the namespace cannot be made
        // private, and a mount made here could show in the system's namespace: none then.
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("cannot make the test's mount namespace private (") + std::strerror(errno) +
                   "); \"/\" is no mount point here (a chroot?)";
        }
        return {};
    }();
    return refusal;
}

// A tmpfs of `size` bytes on `folder`, made when missing, unmounted when it goes.
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, qint64 size) : folder_(QFile::encodeName(folder)) {
        error_ = whyNoMountsOfItsOwn();
        if (!error_.empty()) {
            return;
        }
        if (!QDir().mkpath(folder)) {
            error_ = "cannot create " + folder.toStdString();
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
        if (mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            error_ = std::string("root without the right to mount a tmpfs (") + std::strerror(errno) + ")";
            return;
        }
        mounted_ = true;
    }

    ~SmallTmpfs() {
        if (mounted_ && umount(folder_.constData()) != 0) {
            ADD_FAILURE() << "cannot unmount " << folder_.constData() << ": " << std::strerror(errno)
                          << "; detaching it";
            umount2(folder_.constData(), MNT_DETACH);
        }
    }

    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    // Why it is not mounted.
    const std::string& error() const { return error_; }

    bool remountReadOnly() {
        return mount("tmpfs", folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray folder_;
    std::string error_;
    bool mounted_ = false;
};

// Writes into `folder` until the file system refuses another byte, in a file named "remplissage".
inline void fillUp(const QString& folder) {
    QFile filler(QDir(folder).filePath("remplissage"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
}

} // namespace test_support
