#pragma once

#include "common/result.h"

#include <chrono>
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <string>

namespace roadbook {

// Replacing a file's content so that it is on the disk when the call returns, all or nothing.
// Written by hand rather than with QSaveFile, whose commit() ignores a failed flush and renames
// the temporary file anyway, and whose temporary files are named like any Qt program's: here
// every write, flush, close and rename is checked, the folder is flushed after the rename, and
// a temporary file left by a killed program is known by its name at the next start.

// The step at which a replacement failed.
enum class ReplacementStep {
    Create,      // no temporary file could be made beside the file: nothing was changed
    Write,       // a write, the flush or the close failed: the file is as it was, except one
                 // written in place, whose content is then not defined
    Rename,      // the temporary file could not take the file's place: the file is as it was
    FlushFolder, // the file was replaced, but its folder could not be flushed after the
                 // rename: until the system writes it, a power cut may give back the old
                 // file, or none
};

// Whether a file whose folder takes no new file may be written in place instead.
enum class InPlace { Refused, WhereTheFolderTakesNoNewFile };

// Makes `path` hold exactly `content`. The bytes go to a temporary file beside it, made for this
// write alone, which is flushed to the disk, closed and renamed over `path`; the folder is then
// flushed, so that the new name is on the disk too. On failure the temporary file is removed.
// A replaced file keeps its permissions. With InPlace::WhereTheFolderTakesNoNewFile, an
// existing writable file in a folder where no file can be made is written and flushed in place.
// The folder must exist. The reason is the system's, naming the file.
fairezr::Result<void, ReplacementStep> replaceFile(const QString& path, const QByteArray& content,
                                                   InPlace inPlace = InPlace::Refused);

// A refusal that a writer makes itself, before the system could: a read-only file (one whose
// owner took its write permission away, which a program with root rights could override), or a
// folder where a file was to be written.
enum class OwnRefusal { ReadOnly, Folder };

// The system's own words for `refusal`, as it says them when it refuses so, in the user's
// language: a failure's reason that a navigator may read.
std::string systemWordsFor(OwnRefusal refusal);

// Removes the file `path` and flushes its folder, so that it stays removed; done when nothing
// is there. The reason is the system's, naming the file.
fairezr::Result<void> removeFile(const QString& path);

// Flushes the folder `folder` itself to the disk: the names made, renamed or removed in it (on
// FAT, whose folders no flush of their own reaches for sure, the whole file system). Where the
// file system has no such flush, or the folder cannot be opened to ask for it (a folder that may
// be written but not read), there is nothing to do and nothing fails.
fairezr::Result<void> flushFolder(const QString& folder);

// A new name for the temporary file that replaceFile() makes for `fileName` (a name without a
// folder), with six random characters: "zone.txt.fairezr-Ab12Cd.tmp".
QString newTemporaryFileName(const QString& fileName);

// The whole names of replaceFile()'s temporary files, for any file.
const QRegularExpression& temporaryFileNames();

// Removes from `folder` the files (no folder, no link) whose whole name matches `names` and
// that are at least `minimumAge` old: a killed program leaves its temporary file behind, a
// running one holds it for seconds at most. Returns how many it removed.
int removeFilesLeftBehind(const QString& folder, const QRegularExpression& names,
                          std::chrono::seconds minimumAge);

// The age from which a temporary file of this program is taken for one left behind.
inline constexpr std::chrono::seconds kLeftTemporaryFileAge = std::chrono::minutes(10);

} // namespace roadbook
