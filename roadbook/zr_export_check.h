#pragma once

#include "common/result.h"

#include <optional>
#include <QString>
#include <QStringView>

namespace roadbook {

// Why the sheet is not written as a ZR file. Each would lose or corrupt landmarks: the file
// holds the corrected list as far as the count that the last correction set, and the export
// then empties the whole sheet.
enum class ZrExportRefusal {
    NoLandmark,       // the measured list holds no landmark, as after an export
    NotCorrected,     // no correction ended without error on the measured list as it stands
    BeyondCorrection, // landmarks stand after the kLandmarkScanLines lines a correction takes
};

// Whether the sheet may be written. `measuredList` is the whole measured list now;
// `correctedFrom` the measured list as the last correction read it, when that correction ended
// without error, and nothing otherwise. Only the lines that a correction reads are compared, so
// an empty line added at the end changes nothing.
fairezr::Result<void, ZrExportRefusal> checkZrExport(QStringView measuredList,
                                                     std::optional<QStringView> correctedFrom);

// What the window tells the navigator, in French.
QString zrExportRefusalText(ZrExportRefusal refusal);

// The question asked before writing when the measured and the comment lists do not hold as many
// lines: every comment after the first missing or extra line would go beside another distance.
// Nothing when they hold as many.
std::optional<QString> unequalListsQuestion(QStringView measuredList, QStringView commentList);

} // namespace roadbook
