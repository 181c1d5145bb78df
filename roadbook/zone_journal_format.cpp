#include "roadbook/zone_journal_format.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace roadbook {

namespace {

// Views of static text, so that they can serve while other files' constants are made.
constexpr QStringView kFormatKey = u"format";
constexpr QStringView kFormatName = u"FAIREZR zone journal";
constexpr QStringView kVersionKey = u"version";
// Named after the controls the texts come from.
constexpr QStringView kMeasuredKey = u"Memo1";
constexpr QStringView kCommentKey = u"Memo2";
constexpr QStringView kCorrectedKey = u"Memo3";
constexpr QStringView kTrueLengthKey = u"ed_longueur_zr";

JournalReading damaged(JournalDamage damage) {
    JournalReading reading;
    reading.damage = damage;
    return reading;
}

} // namespace

bool SheetTexts::isEmpty() const {
    return measuredList.isEmpty() && commentList.isEmpty() && correctedList.isEmpty() && trueLength.isEmpty();
}

QByteArray zoneJournalBytes(const SheetTexts& sheet) {
    const QJsonObject journal{
        {kFormatKey.toString(), kFormatName.toString()}, {kVersionKey.toString(), kZoneJournalVersion},
        {kMeasuredKey.toString(), sheet.measuredList},   {kCommentKey.toString(), sheet.commentList},
        {kCorrectedKey.toString(), sheet.correctedList}, {kTrueLengthKey.toString(), sheet.trueLength},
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
        return damaged(JournalDamage::Incomplete);
    }
    const QJsonObject journal = document.object();
    if (!document.isObject() || journal.value(kFormatKey) != QJsonValue(kFormatName.toString())) {
        return damaged(JournalDamage::NotAJournal);
    }
    const QJsonValue version = journal.value(kVersionKey);
    if (!version.isDouble()) {
        return damaged(JournalDamage::Incomplete);
    }
    if (version != QJsonValue(kZoneJournalVersion)) {
        JournalReading reading = damaged(JournalDamage::OtherVersion);
        reading.version = version.toDouble();
        return reading;
    }
    JournalReading reading;
    for (const auto& [key, text] : {std::pair{kMeasuredKey, &reading.sheet.measuredList},
                                    std::pair{kCommentKey, &reading.sheet.commentList},
                                    std::pair{kCorrectedKey, &reading.sheet.correctedList},
                                    std::pair{kTrueLengthKey, &reading.sheet.trueLength}}) {
        const QJsonValue value = journal.value(key);
        if (!value.isString()) {
            return damaged(JournalDamage::Incomplete);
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
