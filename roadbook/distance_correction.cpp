#include "roadbook/distance_correction.h"

#include "roadbook/correction_arithmetic.h"
#include "roadbook/integer_text.h"
#include "roadbook/measurement_sheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <QList>
#include <utility>

namespace roadbook {

namespace {

// A distance read from the length field or a measured line. A negative one is refused like
// text that does not convert: a ZR file never holds a negative distance.
std::optional<std::int32_t> distanceFromText(QStringView text) {
    const std::optional<std::int32_t> value = integerFromText(text);
    if (!value || *value < 0) {
        return std::nullopt;
    }
    return value;
}

// Lines past the end of the list read as empty and never count, so only the lines that exist
// among the scanned ones are looked at.
int landmarksAmong(const QList<QStringView>& lines) {
    const auto scannedEnd = lines.cbegin() + std::min<qsizetype>(lines.size(), kLandmarkScanLines);
    return static_cast<int>(
        std::count_if(lines.cbegin(), scannedEnd, [](QStringView line) { return !line.isEmpty(); }));
}

CorrectionOutcome failed(CorrectionOutcome outcome, CorrectionOutcome::FailedStep step) {
    outcome.failedStep = step;
    return outcome;
}

} // namespace

int landmarkCount(QStringView measuredList) {
    return landmarksAmong(splitLines(measuredList));
}

void appendCorrectedText(QString& list, std::int64_t correctedDistance) {
    Q_ASSERT(correctedDistance >= 0);
    // Written in place: a string of its own for each of a zone's lines would cost more than
    // the rest of the line's correction.
    std::array<char, std::numeric_limits<std::int64_t>::digits10 + 1> digits{};
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size(), correctedDistance);
    const auto length = static_cast<qsizetype>(written.ptr - digits.data());
    for (qsizetype padding = length; padding < 5; ++padding) {
        list += u'0';
    }
    list += QLatin1StringView(digits.data(), length);
}

CorrectionOutcome correctDistances(QStringView trueLengthText, QStringView measuredList) {
    using FailedStep = CorrectionOutcome::FailedStep;
    CorrectionOutcome outcome;

    const std::optional<std::int32_t> trueLength = distanceFromText(trueLengthText);
    if (!trueLength) {
        return failed(std::move(outcome), FailedStep::TrueLength);
    }

    const QList<QStringView> lines = splitLines(measuredList);
    const int landmarkCount = landmarksAmong(lines);
    outcome.landmarkCount = landmarkCount;
    if (landmarkCount == 0) {
        return failed(std::move(outcome), FailedStep::LastMeasured);
    }

    // The last landmark is found by the count, not by searching: with an empty line among
    // the counted ones this is not the last non-empty line. landmarkCount <= lines.size().
    const std::optional<std::int32_t> lastMeasured = distanceFromText(lines[landmarkCount - 1]);
    if (!lastMeasured) {
        return failed(std::move(outcome), FailedStep::LastMeasured);
    }

    outcome.correctedList = QString();
    const std::optional<double> ratio = correctionRatio(*trueLength, *lastMeasured);
    if (!ratio) {
        return failed(std::move(outcome), FailedStep::Ratio);
    }

    QString& corrected = *outcome.correctedList;
    corrected.reserve(qsizetype{landmarkCount} * 6);
    for (int line = 0; line < landmarkCount; ++line) {
        const std::optional<std::int32_t> measured = distanceFromText(lines[line]);
        if (!measured) {
            outcome.failedLine = line;
            return failed(std::move(outcome), FailedStep::MeasuredLine);
        }
        appendCorrectedText(corrected, correctedDistance(*measured, *ratio));
        corrected += u'\n';
    }
    return outcome;
}

} // namespace roadbook
