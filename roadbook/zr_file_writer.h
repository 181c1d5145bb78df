#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace roadbook {

enum class ZrWriteResult {
    Written,
    CannotCreate, // the file cannot be created or replaced: nothing was changed on disk
    WriteFailed,  // fewer bytes were written than the text holds: a replaced file is intact
};

// Writes `content` as the whole new content of `fileName`. A regular file is replaced all or
// nothing: the content goes to a temporary file beside it, which replaces it only once it is
// completely written and flushed, and no temporary file is left behind on failure. Where the
// folder takes no new file, a writable file in it is written in place instead, keeping its
// mode; its content is then not defined after a failed write. An empty content gives an
// empty file.
//
// On Linux the name is found by the kernel's own open, so a symbolic link is followed by the
// kernel under its rules (a link in a sticky world-writable folder owned by neither this user
// nor the folder's owner is refused where fs.protected_symlinks is set), and the file it names
// is the one replaced. A FIFO or a device is written to, never replaced; a FIFO that no one
// reads gives CannotCreate at once, and one whose reader goes away WriteFailed.
//
// CannotCreate when no new file can be made there, when the target is a folder or a socket,
// or when the target is read-only: none of its write permission bits is set (the read-only
// attribute on Windows), or this process may not write it. The permission bits are what
// count, not only access(): a process with root rights may write anything, and renaming over
// a file ignores the file's own permissions, yet a file that its owner made read-only stays
// untouched.
ZrWriteResult writeZrFile(const QString& fileName, const QByteArray& content);

// Writes the whole of `content` to `device`, which is open for writing: WriteFailed as soon
// as the device takes no more bytes, Written otherwise. writeZrFile() writes through it.
ZrWriteResult writeZrContent(QIODevice& device, const QByteArray& content);

// The text of the message that tells the user of a failed write: "Impossible de créer le
// fichier " and the name as given, or "Erreur d'écriture dans le flux". Empty for Written.
QString zrWriteErrorText(ZrWriteResult result, const QString& fileName);

} // namespace roadbook
