#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace roadbook {

// What the zone journal keeps of the window: the exact texts of the measurement sheet's three
// lists, as sheetText() reads them, and of the true length field.
struct SheetTexts {
    QString measuredList;  // Memo1
    QString commentList;   // Memo2
    QString correctedList; // Memo3
    QString trueLength;    // ed_longueur_zr

    // The measured list holds a landmark, a line of at least one character: a zone to keep.
    // Without one there is none, whatever the other lists and the length field hold.
    bool holdsALandmark() const;
    bool operator==(const SheetTexts&) const = default;
};

// The journal's version that this program writes and reads.
inline constexpr int kZoneJournalVersion = 1;

// The journal's JSON names: its format's and version's, and those of the texts, named after
// the controls they come from.
namespace journal_keys {
inline constexpr QStringView kFormat = u"format";
inline constexpr QStringView kFormatName = u"FAIREZR zone journal";
inline constexpr QStringView kVersion = u"version";
inline constexpr QStringView kMeasured = u"Memo1";
inline constexpr QStringView kComment = u"Memo2";
inline constexpr QStringView kCorrected = u"Memo3";
inline constexpr QStringView kTrueLength = u"ed_longueur_zr";
} // namespace journal_keys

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
    // None: the sheet as written. Incomplete: what could still be read (salvageZoneJournal()),
    // possibly nothing. Otherwise nothing.
    SheetTexts sheet;
    double version = 0; // the version found, for OtherVersion
};

// Reads the bytes of zoneJournalBytes() back; any other bytes give the damage found, and for
// bytes that are no longer whole JSON, what can still be read of them.
JournalReading readZoneJournal(const QByteArray& bytes);

// What the operator is told of the damage, in French, lower case, without a final full stop:
// "le fichier est vide", "le fichier est incomplet ou abîmé", ...
QString journalDamageText(const JournalReading& reading);

} // namespace roadbook
