#include "roadbook/zr_file_target.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <QByteArray>
#include <QFile>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace roadbook {

namespace {

bool isSymbolicLink(const QByteArray& name) {
    struct stat status {};
    return lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QByteArray descriptorLink(int descriptor) {
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

// The path by which the kernel reached `descriptor`, every link on the way followed by it.
QString kernelPathOf(int descriptor) {
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = readlink(descriptorLink(descriptor).constData(), target.data(), target.size());
    if (length <= 0 || length >= target.size()) {
        return {};
    }
    target.truncate(length);
    return QFile::decodeName(target);
}

// The name as given while it names the opened file itself, else the kernel's path to that file.
QString pathToReplace(const QString& fileName, const QByteArray& name, int descriptor,
                      const struct stat& opened) {
    struct stat named {};
    if (lstat(name.constData(), &named) == 0 && !S_ISLNK(named.st_mode) && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        return fileName;
    }
    return kernelPathOf(descriptor);
}

bool hasWriteBit(const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

fairezr::Result<ZrFileTarget> ZrFileTarget::find(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    const auto refusedBySystem = [] {
        return refused(QString::fromStdString(std::generic_category().message(errno)));
    };
    // O_PATH: the kernel walks the name and follows its links, yet opens nothing for writing.
    int found = open(name.constData(), O_PATH | O_CLOEXEC);
    bool madeHere = false;
    if (found < 0) {
        if (errno != ENOENT) {
            return refusedBySystem();
        }
        if (!isSymbolicLink(name)) {
            return ZrFileTarget(Kind::Absent, fileName, -1, false);
        }
        // A link to nothing yet: the kernel makes the file it names, as a plain open does.
        found = open(name.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (found < 0) {
            return refusedBySystem();
        }
        madeHere = true;
    }

    struct stat opened {};
    const bool known = fstat(found, &opened) == 0;
    if (known && S_ISREG(opened.st_mode)) {
        QString path = pathToReplace(fileName, name, found, opened);
        close(found);
        if (path.isEmpty()) {
            return refused({});
        }
        return ZrFileTarget(Kind::RegularFile, std::move(path), -1, madeHere);
    }
    if (!known || !(S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode) || S_ISBLK(opened.st_mode)) ||
        !hasWriteBit(opened)) {
        close(found);
        return refused({});
    }
    // Opened for writing through the descriptor, so that it is the very file found. Without
    // waiting: a FIFO that no one reads refuses at once (ENXIO) instead of freezing the program.
    const int writable =
        open(descriptorLink(found).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int openError = errno;
    close(found);
    if (writable < 0) {
        errno = openError;
        return refusedBySystem();
    }
    // The writes themselves wait as usual: a reader that takes its time gets the whole zone.
    fcntl(writable, F_SETFL, fcntl(writable, F_GETFL) & ~O_NONBLOCK);
    return ZrFileTarget(Kind::SpecialFile, fileName, writable, false);
}

ZrFileTarget::ZrFileTarget(Kind kind, QString path, int descriptor, bool madeHere)
    : kind_(kind), path_(std::move(path)), descriptor_(descriptor), madeHere_(madeHere) {}

fairezr::Failure<> ZrFileTarget::refused(const QString& why) {
    return {why.toStdString()};
}

ZrFileTarget::ZrFileTarget(ZrFileTarget&& other) noexcept
    : kind_(other.kind_), path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)),
      madeHere_(other.madeHere_) {}

ZrFileTarget::~ZrFileTarget() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

void ZrFileTarget::discardIfMadeHere() const {
    struct stat status {};
    const QByteArray path = QFile::encodeName(path_);
    if (madeHere_ && lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size == 0) {
        unlink(path.constData());
    }
}

} // namespace roadbook
