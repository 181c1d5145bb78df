#pragma once

#include <QByteArray>
#include <QString>

namespace roadbook {

// What the zone journal keeps of the window: the exact texts of the measurement sheet's three
// lists, as sheetText() reads them, and of the true length field.
struct SheetTexts {
    QString measuredList;  // Memo1
    QString commentList;   // Memo2
    QString correctedList; // Memo3
    QString trueLength;    // ed_longueur_zr

    // Nothing in any of the four: there is no zone to keep.
    bool isEmpty() const;
    bool operator==(const SheetTexts&) const = default;
};

// The journal's version that this program writes and reads.
inline constexpr int kZoneJournalVersion = 1;

// The journal's bytes: a JSON object in UTF-8 that names its format and version and holds the
// four texts. JSON escapes whatever a text holds (line breaks, no-break spaces, control
// characters), so every character comes back as it was.
QByteArray zoneJournalBytes(const SheetTexts& sheet);

// Why a journal's bytes could not be read back.
enum class JournalDamage {
    None,
    Empty,        // no byte at all
    Incomplete,   // not JSON, or a text is missing: cut short or damaged
    NotAJournal,  // JSON, but not this program's zone journal
    OtherVersion, // a zone journal of a version this program does not read
};

struct JournalReading {
    JournalDamage damage = JournalDamage::None;
    SheetTexts sheet;   // when damage is None
    double version = 0; // the version found, for OtherVersion
};

// Reads the bytes of zoneJournalBytes() back; any other bytes give the damage found.
JournalReading readZoneJournal(const QByteArray& bytes);

// What the operator is told of the damage, in French, lower case, without a final full stop:
// "le fichier est vide", "le fichier est incomplet ou abîmé", ...
QString journalDamageText(const JournalReading& reading);

} // namespace roadbook
