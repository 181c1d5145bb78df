#pragma once

#include "roadbook/zone_journal_format.h"

#include <QByteArray>

namespace roadbook {

// What can still be read of a damaged journal: the texts of zoneJournalBytes(), in the order
// written, up to the first byte that is no longer JSON. A text cut short keeps its whole lines
// (the length field, none of it); bytes that are not UTF-8 become U+FFFD; texts after the damage
// stay empty. Nothing at all from bytes that another format or version names, or that do not
// begin as a JSON object. Qt's JSON reader gives all or nothing, hence a reader of its own.
SheetTexts salvageZoneJournal(const QByteArray& bytes);

} // namespace roadbook
