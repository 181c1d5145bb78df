#pragma once

#include "roadbook/zone_journal_format.h"

#include <optional>
#include <QString>

namespace roadbook {

// The zone journal on disk: one file in the program's own data folder, and its lock beside it.

// The journal's file in `folder`.
QString zoneJournalPath(const QString& folder);
// The lock file that says which running program keeps the journal of `folder`.
QString zoneJournalLockPath(const QString& folder);

// Replaces the journal with `sheet`, all or nothing: the bytes go to a temporary file beside
// it, which is flushed to the disk and then renamed over the journal, so that a crash, a kill
// or a power cut at any moment leaves either the old journal or the new one, whole. Creates
// the folder when it is missing. Returns the system's reason on failure, nothing on success.
std::optional<QString> writeZoneJournal(const QString& journalPath, const SheetTexts& sheet);

// Removes the journal; nothing when it is gone (or was never there), the reason otherwise.
std::optional<QString> removeZoneJournal(const QString& journalPath);

// A journal found at start.
struct FoundJournal {
    JournalReading reading;
    QString readError; // the system's reason when the file exists but cannot be read
};

// The journal left in place by an earlier run; nothing when there is none.
std::optional<FoundJournal> findZoneJournal(const QString& journalPath);

// The text that says why a found journal cannot be read back, as journalDamageText() does;
// empty for a readable one.
QString foundJournalDamageText(const FoundJournal& found);

// Moves a journal that cannot be read out of the way, beside itself, with the suffix
// ".illisible" (".2.illisible" and on when that name is taken: an earlier damaged journal is
// never replaced). Returns the new name, or nothing with the reason in `error`.
std::optional<QString> setAsideDamagedJournal(const QString& journalPath, QString& error);

} // namespace roadbook
