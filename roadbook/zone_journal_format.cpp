/*
 * Turns the sheet's four texts into JSON bytes and back, and grades bytes that do not come back.
 * Reading tests the bytes in a fixed order (no bytes, JSON syntax, object and format name,
 * version, then the four texts), and the first test that fails decides the damage. Salvage is
 * tried only for broken JSON and for a text that is missing.
 */
#include "roadbook/zone_journal_format.h"

#include "roadbook/zone_journal_salvage.h"

#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace roadbook {

namespace {

using namespace journal_keys;

JournalReading damaged(JournalDamage damage) {
    JournalReading reading;
    reading.damage = damage;
    return reading;
}

} // namespace

// A list made only of line breaks counts as empty: "\n\n" gives false, while "\n12" gives true,
// and so does a line that holds just a space.
bool SheetTexts::holdsALandmark() const {
    return std::any_of(measuredList.cbegin(), measuredList.cend(),
                       [](QChar character) { return character != u'\n'; });
}

QByteArray zoneJournalBytes(const SheetTexts& sheet) {
    // QJsonObject sorts its keys, whatever their order here: Memo1, Memo2, Memo3, ed_longueur_zr,
    // format, version. A file cut short thus loses its version and format first and the measured
    // list last.
    const QJsonObject journal{
        {kFormat.toString(), kFormatName.toString()}, {kVersion.toString(), kZoneJournalVersion},
        {kMeasured.toString(), sheet.measuredList},   {kComment.toString(), sheet.commentList},
        {kCorrected.toString(), sheet.correctedList}, {kTrueLength.toString(), sheet.trueLength},
    };
    QByteArray bytes = QJsonDocument(journal).toJson(QJsonDocument::Indented);
    // Qt's reader takes U+FEFF at the start of a text for a byte-order mark and drops it; as an
    // escape it comes back. Its UTF-8 bytes stand for nothing else, and only inside a text.
    return bytes.replace("\xEF\xBB\xBF", "\\ufeff");
}

JournalReading readZoneJournal(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return damaged(JournalDamage::Empty);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        JournalReading reading = damaged(JournalDamage::Incomplete);
        reading.sheet = salvageZoneJournal(bytes);
        return reading;
    }
    const QJsonObject journal = document.object();
    // For a JSON array, object() gives an empty object, and a missing key gives an undefined
    // value, which differs from the name as well.
    if (!document.isObject() || journal.value(kFormat) != QJsonValue(kFormatName.toString())) {
        return damaged(JournalDamage::NotAJournal);
    }
    const QJsonValue version = journal.value(kVersion);
    // A version that is missing or stands in quotes stops the reading here, with the sheet left
    // empty.
    if (!version.isDouble()) {
        return damaged(JournalDamage::Incomplete);
    }
    if (version != QJsonValue(kZoneJournalVersion)) {
        JournalReading reading = damaged(JournalDamage::OtherVersion);
        reading.version = version.toDouble();
        return reading;
    }
    JournalReading reading;
    for (const auto& [key, text] :
         {std::pair{kMeasured, &reading.sheet.measuredList}, std::pair{kComment, &reading.sheet.commentList},
          std::pair{kCorrected, &reading.sheet.correctedList},
          std::pair{kTrueLength, &reading.sheet.trueLength}}) {
        const QJsonValue value = journal.value(key);
        if (!value.isString()) {
            // The texts already copied go with `reading`; the salvage starts again from the bytes.
            // With Memo2 missing, it can still bring back Memo1, Memo3 and the length. An empty
            // text is a string and does not come here.
            JournalReading incomplete = damaged(JournalDamage::Incomplete);
            incomplete.sheet = salvageZoneJournal(bytes);
            return incomplete;
        }
        *text = value.toString();
    }
    return reading;
}

QString journalDamageText(const JournalReading& reading) {
    switch (reading.damage) {
    case JournalDamage::None:
        return {};
    case JournalDamage::Empty:
        return QStringLiteral("le fichier est vide");
    case JournalDamage::Incomplete:
        return QStringLiteral("le fichier est incomplet ou abîmé");
    case JournalDamage::NotAJournal:
        return QStringLiteral("le fichier n'est pas un journal de zone");
    case JournalDamage::OtherVersion:
        return QStringLiteral("le journal est de la version %1, ce programme lit la version %2")
            .arg(reading.version)
            .arg(kZoneJournalVersion);
    }
    return {};
}

} // namespace roadbook
