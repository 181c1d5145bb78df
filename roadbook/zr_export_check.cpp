/*
 * Decides whether a zone may be saved and words the answers for the user in French.
 * checkZrExport() asks in turn whether there is a landmark, whether the lines a correction reads
 * are still those it was made from, and whether a landmark lies beyond them; the first failure is
 * the one returned. unequalListsQuestion() stands apart: it yields a question to confirm, not a
 * refusal.
 */
#include "roadbook/zr_export_check.h"

#include "roadbook/distance_correction.h"
#include "roadbook/measurement_sheet.h"

#include <algorithm>
#include <QList>

namespace roadbook {

namespace {

QStringView lineOf(const QList<QStringView>& lines, qsizetype index) {
    return index < lines.size() ? lines[index] : QStringView();
}

// The lines that a correction reads, compared as it reads them: a line past the end is empty.
bool sameScannedLines(const QList<QStringView>& lines, const QList<QStringView>& others) {
    // Runs over a fixed count of lines rather than either list's size, so a list of 2 lines equals
    // one of 4 whose last two are empty.
    for (qsizetype line = 0; line < kLandmarkScanLines; ++line) {
        if (lineOf(lines, line) != lineOf(others, line)) {
            return false;
        }
    }
    return true;
}

bool anyLandmark(QList<QStringView>::const_iterator begin, QList<QStringView>::const_iterator end) {
    return std::any_of(begin, end, [](QStringView line) { return !line.isEmpty(); });
}

fairezr::Failure<ZrExportRefusal> refused(ZrExportRefusal refusal) {
    // The reason stays empty: the kind is enough for zrExportRefusalText() to find the words.
    return {refusal, {}};
}

} // namespace

fairezr::Result<void, ZrExportRefusal> checkZrExport(QStringView measuredList,
                                                     std::optional<QStringView> correctedFrom) {
    const QList<QStringView> lines = splitLines(measuredList);
    if (!anyLandmark(lines.cbegin(), lines.cend())) {
        return refused(ZrExportRefusal::NoLandmark);
    }
    // With no corrected text to compare, the answer is the same as for a changed one. A change
    // past the scanned lines goes unseen here and is left to the next test.
    if (!correctedFrom || !sameScannedLines(lines, splitLines(*correctedFrom))) {
        return refused(ZrExportRefusal::NotCorrected);
    }
    // A correction that ended without error took every landmark among the lines it reads.
    if (lines.size() > kLandmarkScanLines && anyLandmark(lines.cbegin() + kLandmarkScanLines, lines.cend())) {
        return refused(ZrExportRefusal::BeyondCorrection);
    }
    return {};
}

QString zrExportRefusalText(ZrExportRefusal refusal) {
    switch (refusal) {
    case ZrExportRefusal::NoLandmark:
        return QStringLiteral("Aucun repère à enregistrer.");
    case ZrExportRefusal::NotCorrected:
        return QStringLiteral("Corrigez les distances avant d'enregistrer la ZR.");
    case ZrExportRefusal::BeyondCorrection:
        return QStringLiteral(
                   "Une ZR compte au plus %1 repères : enregistrez les suivants dans une autre ZR.")
            .arg(kLandmarkScanLines);
    }
    return {};
}

std::optional<QString> unequalListsQuestion(QStringView measuredList, QStringView commentList) {
    const qsizetype measured = lineCount(measuredList);
    const qsizetype comments = lineCount(commentList);
    // Only the counts matter, not what the lines hold: 5 and 5 raise no question, 5 and 4 do.
    if (measured == comments) {
        return std::nullopt;
    }
    return QStringLiteral("Les distances et les commentaires n'ont pas le même nombre de lignes (%1 et %2) : "
                          "des commentaires seraient écrits en face d'autres distances. "
                          "Voulez-vous enregistrer la ZR quand même ?")
        .arg(measured)
        .arg(comments);
}

} // namespace roadbook
