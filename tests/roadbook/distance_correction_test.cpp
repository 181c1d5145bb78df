/*
 * Runs correctDistances on whole lists of text and checks what the outcome holds. The nonempty
 * lines among the first kLandmarkScanLines are counted, the line at count minus one supplies the
 * divisor of the ratio, and the lines from 0 up to that one are corrected in order. The step that
 * fails decides which results are set, so the failure table checks the count and the corrected
 * list along with the step. appendCorrectedText, which writes one distance as text, has a table of
 * its own.
 */
#include "roadbook/distance_correction.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <QString>
#include <QStringList>

// Readable failure messages for the lists compared below.
void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}

namespace roadbook {
namespace {

using FailedStep = CorrectionOutcome::FailedStep;

// A list's text as the boxes hold it: every line followed by a line break.
QString listOf(const QStringList& lines) {
    // No lines give an empty string, while one empty line gives a lone line break; the failure
    // table uses both.
    QString list;
    for (const QString& line : lines) {
        list += line + u'\n';
    }
    return list;
}

struct CorrectedTextCase {
    const char* name;
    std::int64_t distance;
    const char* expected;
};

std::ostream& operator<<(std::ostream& stream, const CorrectedTextCase& row) {
    return stream << row.name;
}

// The rows stand on both sides of each change in digit count up to five, then go past the padding:
// 123456 keeps its six digits, and 9999900000 needs a 64-bit distance.
const CorrectedTextCase kCorrectedTextCases[] = {
    {"Zero", 0, "00000"},
    {"LargestOneDigit", 9, "00009"},
    {"SmallestTwoDigits", 10, "00010"},
    {"LargestTwoDigits", 99, "00099"},
    {"SmallestThreeDigits", 100, "00100"},
    {"LargestThreeDigits", 999, "00999"},
    {"SmallestFourDigits", 1000, "01000"},
    {"LargestFourDigits", 9999, "09999"},
    {"SmallestFiveDigits", 10000, "10000"},
    {"LargestFiveDigits", 99999, "99999"},
    {"SixDigits", 123456, "123456"},
    {"BeyondThe32BitRange", 9999900000, "9999900000"},
};

class CorrectedTextTest : public testing::TestWithParam<CorrectedTextCase> {};

TEST_P(CorrectedTextTest, PadsToFiveDigitsAndNeverCuts) {
    // The list starts with a finished line, so the test shows that the text goes after what is
    // already there and that no line break is added behind it.
    QString list = QStringLiteral("00012\n");
    appendCorrectedText(list, GetParam().distance);
    EXPECT_EQ(list, QStringLiteral("00012\n") + QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, CorrectedTextTest, testing::ValuesIn(kCorrectedTextCases),
                         [](const testing::TestParamInfo<CorrectedTextCase>& info) {
                             return info.param.name;
                         });

struct CompletedCase {
    const char* name;
    const char* trueLength;
    QStringList measured;
    int landmarkCount;
    QStringList corrected;
};

std::ostream& operator<<(std::ostream& stream, const CompletedCase& row) {
    return stream << row.name;
}

// The last measured line sets the ratio for the whole list. In LongerByTwenty it is 2500 / 2480,
// so 500 gives 504.03 and is written 00504, while 2480 gives just under 2500 and is written 02499.
// The later rows cover the text accepted as a number: leading spaces, a sign, and $ for
// hexadecimal, where $3E8 is 1000. -0 passes as zero, though the negative values in kFailedCases
// are refused.
const CompletedCase kCompletedCases[] = {
    // Zones whose every digit is known: the last landmark falls at the true length or one short.
    {"ThirdsFallShort", "1000", {"00000", "00001", "00003"}, 3, {"00000", "00333", "00999"}},
    {"LongerByTwenty", "2500", {"00500", "01250", "02480"}, 3, {"00504", "01260", "02499"}},
    {"LongerByThreeFallsOnLength", "1000", {"00000", "00333", "00997"}, 3, {"00000", "00334", "01000"}},
    {"ShorterByOneHundred", "2100", {"00412", "01375", "02000"}, 3, {"00432", "01443", "02100"}},
    {"HalfwayRatioRoundsUp", "1840", {"02051"}, 1, {"01840"}},
    {"HalfwayRatioRoundsDown", "1869", {"02155"}, 1, {"01868"}},
    {"ProductRoundsUpToTheLength", "30315", {"30526"}, 1, {"30315"}},

    {"TrueLengthZero", "0", {"00100", "00200"}, 2, {"00000", "00000"}},
    {"LengthAfterLeadingSpaces", "   1000", {"00001", "00003"}, 2, {"00333", "00999"}},
    {"HexadecimalLength", "$3E8", {"00001", "00003"}, 2, {"00333", "00999"}},
    {"MinusZeroLength", "-0", {"00100"}, 1, {"00000"}},
    {"MeasuredLinesWithSpacesSignAndMinusZero",
     "1000",
     {"-0", "  00001", "+00003"},
     3,
     {"00000", "00333", "00999"}},
    {"ProductBeyondThe32BitRange", "100000", {"99999", "00001"}, 2, {"9999900000", "100000"}},
};

class CompletedCorrectionTest : public testing::TestWithParam<CompletedCase> {};

TEST_P(CompletedCorrectionTest, CorrectsEveryCountedLine) {
    const CompletedCase& row = GetParam();
    const CorrectionOutcome outcome =
        correctDistances(QString::fromLatin1(row.trueLength), listOf(row.measured));
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.failedLine, -1);
    EXPECT_EQ(outcome.landmarkCount, row.landmarkCount);
    EXPECT_EQ(outcome.correctedList, listOf(row.corrected));
}

INSTANTIATE_TEST_SUITE_P(Table, CompletedCorrectionTest, testing::ValuesIn(kCompletedCases),
                         [](const testing::TestParamInfo<CompletedCase>& info) { return info.param.name; });

TEST(CompletedCorrection, EmptyLinesAfterTheLastLandmarkChangeNothing) {
    const QString expected = listOf({"00000", "00333", "00999"});
    // The first text has no line break after its last line, the second has empty lines there; the
    // corrected list ends with one line break in both cases.
    for (const QString& measured : {QString("00000\n00001\n00003"), QString("00000\n00001\n00003\n\n\n")}) {
        const CorrectionOutcome outcome = correctDistances(u"1000", measured);
        EXPECT_TRUE(outcome.succeeded()) << measured.toStdString();
        EXPECT_EQ(outcome.landmarkCount, 3) << measured.toStdString();
        EXPECT_EQ(outcome.correctedList, expected) << measured.toStdString();
    }
}

// Lines 0 to 2000 are landmarks, 2001 of them; whatever stands after them is never read.
TEST(CompletedCorrection, CountsAndCorrectsTheFirst2001LinesOnly) {
    QStringList measured;
    QStringList expected;
    for (int line = 0; line < kLandmarkScanLines; ++line) {
        measured << QString::number(line + 1).rightJustified(5, u'0');
        expected << QString::number(2 * (line + 1)).rightJustified(5, u'0');
    }
    measured << "12a45"
             << ""
             << "00007";

    const CorrectionOutcome outcome = correctDistances(u"4002", listOf(measured));
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.landmarkCount, 2001);
    EXPECT_EQ(outcome.correctedList, listOf(expected));
}

struct FailedCase {
    const char* name;
    const char* trueLength;
    QStringList measured;
    FailedStep failedStep;
    // Numbered from 0 and set for MeasuredLine failures; -1 for the other steps.
    int failedLine;
    // Nothing when the true length fails, as the old count then stays; for the later steps the
    // count is present, even when it is 0.
    std::optional<int> landmarkCount;
    std::optional<QStringList> corrected; // nothing: the corrected list stays as it was
};

std::ostream& operator<<(std::ostream& stream, const FailedCase& row) {
    return stream << row.name;
}

const FailedCase kFailedCases[] = {
    // FailedStep::TrueLength: nothing changes, the old landmark count stays.
    {"EmptyLengthField", "", {"00100"}, FailedStep::TrueLength, -1, std::nullopt, std::nullopt},
    {"LengthWithUnit", "1000 m", {"00100"}, FailedStep::TrueLength, -1, std::nullopt, std::nullopt},
    {"LengthWithGroupSeparator", "1 000", {"00100"}, FailedStep::TrueLength, -1, std::nullopt, std::nullopt},
    {"LengthWithTrailingSpace", "1000 ", {"00100"}, FailedStep::TrueLength, -1, std::nullopt, std::nullopt},
    {"LengthWithDecimalComma", "1000,5", {"00100"}, FailedStep::TrueLength, -1, std::nullopt, std::nullopt},
    {"NegativeLength", "-1000", {"00100"}, FailedStep::TrueLength, -1, std::nullopt, std::nullopt},

    // FailedStep::LastMeasured: the new count, the corrected list untouched.
    {"NoMeasuredLine", "1000", {}, FailedStep::LastMeasured, -1, 0, std::nullopt},
    {"OnlyEmptyLines", "1000", {"", "", ""}, FailedStep::LastMeasured, -1, 0, std::nullopt},
    {"LineAtCountMinusOneEmpty",
     "1000",
     {"00100", "", "00200"},
     FailedStep::LastMeasured,
     -1,
     2,
     std::nullopt},
    {"LastMeasuredNotInteger", "1000", {"00100", "12a45"}, FailedStep::LastMeasured, -1, 2, std::nullopt},
    {"LastMeasuredOnlySpaces", "1000", {"00100", "   "}, FailedStep::LastMeasured, -1, 2, std::nullopt},
    {"LastMeasuredNegative", "1000", {"00100", "-00200"}, FailedStep::LastMeasured, -1, 2, std::nullopt},

    // FailedStep::Ratio: the corrected list emptied.
    {"SingleLineZero", "1000", {"00000"}, FailedStep::Ratio, -1, 1, QStringList{}},
    {"ZeroOverZero", "0", {"00100", "00000"}, FailedStep::Ratio, -1, 2, QStringList{}},

    // FailedStep::MeasuredLine: the lines before the failing one corrected.
    {"EmptyLineAmongMeasured",
     "300",
     {"00100", "", "00200", "00300"},
     FailedStep::MeasuredLine,
     1,
     3,
     QStringList{"00150"}},
    {"EmptyFirstLine", "1000", {"", "00100", "00200"}, FailedStep::MeasuredLine, 0, 2, QStringList{}},
    {"LineEditedByHand",
     "1000",
     {"00100", "00200", "12a45", "00500"},
     FailedStep::MeasuredLine,
     2,
     4,
     QStringList{"00200", "00400"}},
    {"LineOfSpacesAmongMeasured",
     "1000",
     {"00100", "  ", "00500"},
     FailedStep::MeasuredLine,
     1,
     3,
     QStringList{"00200"}},
    {"LineWithTrailingSpace", "1000", {"00100 ", "00500"}, FailedStep::MeasuredLine, 0, 2, QStringList{}},
    {"NegativeMeasuredLine",
     "1000",
     {"00100", "-00050", "00500"},
     FailedStep::MeasuredLine,
     1,
     3,
     QStringList{"00200"}},
};

class FailedCorrectionTest : public testing::TestWithParam<FailedCase> {};

TEST_P(FailedCorrectionTest, LeavesWhatTheFailingStepLeft) {
    const FailedCase& row = GetParam();
    const CorrectionOutcome outcome =
        correctDistances(QString::fromLatin1(row.trueLength), listOf(row.measured));
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.failedStep, row.failedStep);
    EXPECT_EQ(outcome.failedLine, row.failedLine);
    EXPECT_EQ(outcome.landmarkCount, row.landmarkCount);
    // Keeps an emptied list apart from an untouched one: QStringList{} becomes an optional holding
    // an empty string, which does not equal nullopt.
    EXPECT_EQ(outcome.correctedList,
              row.corrected ? std::optional<QString>(listOf(*row.corrected)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedCorrectionTest, testing::ValuesIn(kFailedCases),
                         [](const testing::TestParamInfo<FailedCase>& info) { return info.param.name; });

} // namespace
} // namespace roadbook
