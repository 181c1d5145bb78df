#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace roadbook {

enum class ZrWriteResult {
    Written,
    CannotCreate, // the file cannot be created or replaced: nothing was changed on disk
    WriteFailed,  // fewer bytes were written than the text holds: the old file, if any, is intact
};

// Writes `content` as the whole new content of `fileName`, all or nothing: it goes to a
// temporary file beside the target, which replaces the target only once it is completely
// written and flushed. No temporary file is left behind on failure.
ZrWriteResult writeZrFile(const QString& fileName, const QByteArray& content);

} // namespace roadbook
