#pragma once

#include "roadbook/zone_journal_format.h"

#include <QString>

// The two sheets that zone_journal_child writes in turn: zones of 2001 landmarks, so that a
// write lasts long enough to be killed in the middle. They differ in every list.
inline roadbook::SheetTexts childSheet(int firstDistance, const QString& comment) {
    roadbook::SheetTexts sheet;
    for (int landmark = 0; landmark < 2001; ++landmark) {
        const QString distance =
            QStringLiteral("%1\n").arg(firstDistance + 37 * landmark, 5, 10, QLatin1Char('0'));
        sheet.measuredList += distance;
        sheet.commentList += comment + QString::number(landmark) + u'\n';
        sheet.correctedList += distance;
    }
    sheet.trueLength = QString::number(firstDistance + 37 * 2000);
    return sheet;
}

inline roadbook::SheetTexts firstChildSheet() {
    return childSheet(12, QStringLiteral("POTEAU "));
}

inline roadbook::SheetTexts secondChildSheet() {
    return childSheet(20, QStringLiteral("BORNE\u00A0À DROITE "));
}
