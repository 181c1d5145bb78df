#pragma once

#include "common/result.h"
#include "roadbook/zone_journal_format.h"

#include <optional>
#include <QString>

namespace roadbook {

// The zone journal on disk: one file in the program's own data folder, and its lock beside it.

// The journal's file in `folder`.
QString zoneJournalPath(const QString& folder);
// The lock file through which one running program at a time keeps the journal of `folder`.
QString zoneJournalLockPath(const QString& folder);

// Replaces the journal with `sheet`, all or nothing and on the disk when it returns
// (replaceFile()): a crash, a kill or a power cut at any moment leaves either the old journal or
// the new one, whole, and a failed write leaves the old one as it was. Creates the folder when
// it is missing. The reason is the system's.
fairezr::Result<void> writeZoneJournal(const QString& journalPath, const SheetTexts& sheet);

// Removes the journal, and flushes its folder so that it stays removed; done when it is gone
// (or was never there).
fairezr::Result<void> removeZoneJournal(const QString& journalPath);

// A journal found at start.
struct FoundJournal {
    JournalReading reading;
    QString readError; // the system's reason when the file exists but cannot be read
};

// The journal left in place by an earlier run; nothing when there is none.
std::optional<FoundJournal> findZoneJournal(const QString& journalPath);

// The text that says why a found journal cannot be read back whole, as journalDamageText()
// does; empty for a readable one.
QString foundJournalDamageText(const FoundJournal& found);

// Moves a journal that cannot be read whole out of the way, beside itself, with the suffix
// ".illisible" (".2.illisible" and on when that name is taken: an earlier damaged journal is
// never replaced), and flushes the folder. Returns the new name.
fairezr::Result<QString> setAsideDamagedJournal(const QString& journalPath);

// Removes from the journal's folder the temporary files that a killed run left while it wrote
// the journal (those of this program and of its earlier versions, kLeftTemporaryFileAge old at
// least). Returns how many it removed.
int removeJournalFilesLeftBehind(const QString& folder);

} // namespace roadbook
