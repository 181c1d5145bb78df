#pragma once

#include "common/result.h"

#include <QString>

namespace roadbook {

// What the name chosen for a ZR file designates, found by the kernel's own open (Linux): the
// kernel follows symbolic links itself, so its rules for them hold, fs.protected_symlinks in
// sticky world-writable folders such as /tmp among them, and no link is resolved by this
// program. Owns the descriptor it opened. A name that designates nothing the export may write
// (a folder, a socket, a FIFO that no one reads, a link not followed...) is refused: find()
// fails with the system's own words for why, none where the refusal is the program's own.
class ZrFileTarget {
public:
    enum class Kind {
        Absent,      // nothing of that name: a new file is to be made under path()
        RegularFile, // a file, to be replaced at path(), the name with its links followed
        SpecialFile, // a FIFO or a device, open for writing at descriptor(), blocking
    };

    static fairezr::Result<ZrFileTarget> find(const QString& fileName);

    ZrFileTarget(ZrFileTarget&& other) noexcept;
    ZrFileTarget& operator=(ZrFileTarget&&) = delete;
    ZrFileTarget(const ZrFileTarget&) = delete;
    ZrFileTarget& operator=(const ZrFileTarget&) = delete;
    ~ZrFileTarget();

    Kind kind() const { return kind_; }
    const QString& path() const { return path_; }
    int descriptor() const { return descriptor_; }

    // A regular file that find() made itself, through a link to nothing yet, is removed again
    // when nothing was written to it: a failed write leaves no empty file behind.
    void discardIfMadeHere() const;

private:
    ZrFileTarget(Kind kind, QString path, int descriptor, bool madeHere);
    static fairezr::Failure<> refused(const QString& why);

    Kind kind_;
    QString path_;
    int descriptor_;
    bool madeHere_;
};

} // namespace roadbook
