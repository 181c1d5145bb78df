#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace roadbook {

enum class ZrWriteFailure {
    CannotCreate, // the file cannot be created or replaced: nothing was changed on disk
    WriteFailed,  // a write or a flush failed: a replaced file is intact, but see writeZrFile()
};

using ZrWriteResult = fairezr::Result<void, ZrWriteFailure>;

// Writes `content` as the whole new content of `fileName`, and returns once it is on the disk.
// A regular file is replaced all or nothing (replaceFile()): the content goes to a temporary
// file beside it, which replaces it only once it is completely written and flushed, the folder
// is flushed after the rename, and no temporary file is left behind on failure. A file whose
// folder could not be flushed after the rename is the new one but reported WriteFailed: a power
// cut could still take it back. Where the folder takes no new file, a writable file in it is
// written in place instead, keeping its mode; its content is then not defined after a failed
// write. An empty content gives an empty file. Temporary files that an earlier, killed run
// left in the folder are removed first.
//
// On Linux the name is found by the kernel's own open, so a symbolic link is followed by the
// kernel under its rules (a link in a sticky world-writable folder owned by neither this user
// nor the folder's owner is refused where fs.protected_symlinks is set), and the file it names
// is the one replaced. A FIFO or a device is written to, never replaced; a FIFO that no one
// reads gives CannotCreate at once, and one whose reader goes away WriteFailed. A device is
// flushed where it has a flush of its own.
//
// CannotCreate when no new file can be made there, when the target is a folder or a socket,
// or when the target is read-only: none of its write permission bits is set (the read-only
// attribute on Windows), or this process may not write it. The permission bits are what
// count, not only access(): a process with root rights may write anything, and renaming over
// a file ignores the file's own permissions, yet a file that its owner made read-only stays
// untouched.
// The failure's reason is the system's, naming the file.
ZrWriteResult writeZrFile(const QString& fileName, const QByteArray& content);

// Writes the whole of `content` to `device`, which is open for writing: WriteFailed as soon
// as the device takes no more bytes. writeZrFile() writes FIFOs and devices through it.
ZrWriteResult writeZrContent(QIODevice& device, const QByteArray& content);

// Removes from `folder` the temporary files that a run killed while it wrote a ZR file there left
// behind, once they are kLeftTemporaryFileAge old (replaceFile()'s, by their name); nothing for
// an empty name. Returns how many it removed.
int removeZrFilesLeftBehind(const QString& folder);

// The text of the message that tells the user of a failed write: "Impossible de créer le
// fichier " and the name as given, or "Erreur d'écriture dans le flux"; then, when the system
// gave one, its reason on a line of its own, so that the navigator learns why (a full or a
// read-only stick, a folder without write permission).
QString zrWriteErrorText(const fairezr::Failure<ZrWriteFailure>& failure, const QString& fileName);

} // namespace roadbook
