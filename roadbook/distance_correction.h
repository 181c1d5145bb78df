#pragma once

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringView>

namespace roadbook {

// Lines 0 to kLandmarkScanLines - 1 of the measured list are scanned for landmarks.
inline constexpr int kLandmarkScanLines = 2001;

// The number of non-empty lines (a line of spaces counts) among the first kLandmarkScanLines
// lines of the measured list.
int landmarkCount(QStringView measuredList);

// Appends the corrected text of a corrected distance to `list`: zero-padded to five digits
// from 0 to 99999, plain decimal digits above (9999900000 is written whole).
// `correctedDistance` >= 0: the correction refuses negative distances before they get here.
void appendCorrectedText(QString& list, std::int64_t correctedDistance);

// What one correction of the measured list to the true length leaves behind. Nothing is
// undone at a failure: the outcome says exactly what the failing step left.
struct CorrectionOutcome {
    enum class FailedStep {
        None,
        TrueLength,   // the length field is not integer text, or is negative
        LastMeasured, // no landmark, or line count - 1 is not integer text or is negative
        Ratio,        // the last measured distance is 0
        MeasuredLine, // a counted line is not integer text or is negative (failedLine says which)
    };

    FailedStep failedStep = FailedStep::None;
    int failedLine = -1;

    // The new landmark count; nothing when the true length did not convert (the old count stays).
    std::optional<int> landmarkCount;

    // The corrected list's new text, lines each followed by '\n'; nothing when the corrected
    // list is to stay as it was (a failure before it is emptied).
    std::optional<QString> correctedList;

    bool succeeded() const { return failedStep == FailedStep::None; }
};

// Scales every counted measured line by true length / last measured distance.
// `trueLengthText` is the whole text of the length field, nothing trimmed.
CorrectionOutcome correctDistances(QStringView trueLengthText, QStringView measuredList);

} // namespace roadbook
