/*
 * Checks the functions that treat one QString as a list of lines: counting, reading by position,
 * splitting and appending. Three tables drive parameterized tests, and the functions are also
 * checked against each other, so that splitting agrees with counting and reading. The last two
 * tests grow a list of landmarks and a list of comments side by side, where a line's position is
 * what ties a comment to its landmark.
 */
#include "roadbook/measurement_sheet.h"

#include <gtest/gtest.h>
#include <ostream>
#include <QString>

namespace roadbook {
namespace {

using namespace Qt::StringLiterals;

struct LineCountCase {
    const char* name;
    QString list;
    qsizetype expected;
};

std::ostream& operator<<(std::ostream& stream, const LineCountCase& row) {
    return stream << row.name;
}

// A line break ends a line rather than starting another, so "a" and "a\n" both count 1, while
// "\n\n" counts 2. Text after the last break counts as one more line only if it is not empty.
const LineCountCase kLineCountCases[] = {
    {"Empty", "", 0},
    {"OneLineWithoutBreak", "a", 1},
    {"OneLineWithBreak", "a\n", 1},
    {"OneEmptyLine", "\n", 1},
    {"EmptyLineBetween", "a\n\nb", 3},
    {"TwoEmptyLines", "\n\n", 2},
    {"TwoLinesLastWithoutBreak", "00412\n01375", 2},
    {"LineWiderThanAnyBoxIsOneLine", QString(5000, u'x') + u'\n', 1},
};

class LineCountTest : public testing::TestWithParam<LineCountCase> {};

TEST_P(LineCountTest, CountsTextLinesNotCountingAnEmptyLastOne) {
    EXPECT_EQ(lineCount(GetParam().list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LineCountTest, testing::ValuesIn(kLineCountCases),
                         [](const testing::TestParamInfo<LineCountCase>& info) { return info.param.name; });

struct LineAtCase {
    const char* name;
    QString list;
    qsizetype index;
    QString expected;
};

std::ostream& operator<<(std::ostream& stream, const LineAtCase& row) {
    return stream << row.name;
}

// 4096 + 904 = 5000 characters; the change of letter falls exactly at the cut, so one character
// too many would show as a b. It must stay above the table, whose rows copy it during
// initialization in order of definition.
const QString kLongLine = QString(4096, u'a') + QString(904, u'b');

// Positions count from 0. An empty result stands both for an empty line and for a position outside
// the list, negative ones included, so a caller needs lineCount to tell them apart. The cut at
// 4096 shortens only what is returned: the next line is still found after the real line break.
const LineAtCase kLineAtCases[] = {
    {"FirstLine", "00412\n01375\n", 0, "00412"},
    {"SecondLine", "00412\n01375\n", 1, "01375"},
    {"LastLineWithoutBreak", "00412\n01375", 1, "01375"},
    {"EmptyLineBetween", "a\n\nb", 1, ""},
    {"LineAfterEmptyLine", "a\n\nb", 2, "b"},
    {"SpacesKept", "  BORNE  INCENDIE \n", 0, "  BORNE  INCENDIE "},
    {"JustPastTheEnd", "a\nb\n", 2, ""},
    {"FarPastTheEnd", "a\nb\n", 2000, ""},
    {"EmptyList", "", 0, ""},
    {"NegativeIndex", "a\n", -1, ""},
    {"LongLineCutAt4096", kLongLine + u'\n', 0, QString(4096, u'a')},
    {"LineAfterLongLineNotShifted", kLongLine + u"\nsuite\n"_s, 1, "suite"},
    {"LineOfExactly4096Kept", QString(4096, u'c'), 0, QString(4096, u'c')},
};

class LineAtTest : public testing::TestWithParam<LineAtCase> {};

TEST_P(LineAtTest, ReadsLineByPosition) {
    const LineAtCase& row = GetParam();
    EXPECT_EQ(lineAt(row.list, row.index), row.expected);
}

TEST_P(LineAtTest, SplitLinesReadsTheSameLines) {
    const LineAtCase& row = GetParam();
    // The views point into row.list, so that string must outlive them. The row's index and
    // expected text play no part here; every line of the list is compared, cut long lines
    // included.
    const QList<QStringView> lines = splitLines(row.list);
    EXPECT_EQ(lines.size(), lineCount(row.list));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], lineAt(row.list, i)) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LineAtTest, testing::ValuesIn(kLineAtCases),
                         [](const testing::TestParamInfo<LineAtCase>& info) { return info.param.name; });

struct AppendCase {
    const char* name;
    QString list;
    QString line;
    QString expected;
    qsizetype expectedLineCount;
};

std::ostream& operator<<(std::ostream& stream, const AppendCase& row) {
    return stream << row.name;
}

// An empty list or one ending in a line break receives the line plus a break. Otherwise the break
// goes in front and none follows, so "00412" with "01375" gives "00412\n01375". An empty line then
// adds only the break that closes the existing line, and the count stays at 1.
const AppendCase kAppendCases[] = {
    {"ToEmptyList", "", "00412", "00412\n", 1},
    {"AfterLineBreak", "00412\n", "01375", "00412\n01375\n", 2},
    {"EditedByHandWithoutBreakStartsOwnLine", "00412", "01375", "00412\n01375", 2},
    {"EditedByHandStaysWithoutBreak", "00412\n01375", "02000", "00412\n01375\n02000", 3},
    {"EmptyLineToEmptyList", "", "", "\n", 1},
    {"EmptyLineAfterLineBreak", "POTEAU\n", "", "POTEAU\n\n", 2},
    {"EmptyLineToEditedByHandAddsNoLine", "POTEAU", "", "POTEAU\n", 1},
    {"AfterEmptyLine", "\n", "BORNE", "\nBORNE\n", 2},
};

class AppendTest : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendTest, AppendsByTheThreeRules) {
    const AppendCase& row = GetParam();
    // appendedText gives only the characters to add, so the old list is sliced off the expected
    // text: for "00412" and "01375" that leaves "\n01375". Each row's expected text must therefore
    // begin with its list.
    EXPECT_EQ(appendedText(listEnd(row.list), row.line), row.expected.sliced(row.list.size()));
    const QString appended = withLineAppended(row.list, row.line);
    EXPECT_EQ(appended, row.expected);
    EXPECT_EQ(lineCount(appended), row.expectedLineCount);
}

INSTANTIATE_TEST_SUITE_P(Table, AppendTest, testing::ValuesIn(kAppendCases),
                         [](const testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

TEST(MeasurementSheetTest, ValidationsKeepListsLineForLineThroughEmptyComments) {
    QString measured;
    QString comments;
    // Only the first element names std::pair; the list's type is deduced from it, and the braced
    // elements after it convert to that type.
    for (const auto& [landmark, comment] :
         {std::pair{u"00412", u"POTEAU"}, {u"01375", u""}, {u"02000", u"rocher"}}) {
        measured = withLineAppended(measured, landmark);
        comments = withLineAppended(comments, comment);
    }
    EXPECT_EQ(lineCount(measured), 3);
    EXPECT_EQ(lineCount(comments), 3);
    EXPECT_EQ(lineAt(comments, 1), "");
    EXPECT_EQ(lineAt(comments, 2), "rocher");
}

TEST(MeasurementSheetTest, EmptyCommentAfterHandEditLeavesCommentsOneLineBehind) {
    // The comment box was edited by hand so that it ends without a line break.
    QString measured = "00412\n";
    QString comments = "POTEAU";
    measured = withLineAppended(measured, u"01375");
    comments = withLineAppended(comments, u"");
    EXPECT_EQ(lineCount(measured), 2);
    EXPECT_EQ(lineCount(comments), 1);
    // Reading past the end also gives an empty text, so only the line counts reveal that the
    // second comment has no line.
    EXPECT_EQ(lineAt(comments, 1), "");

    measured = withLineAppended(measured, u"02000");
    comments = withLineAppended(comments, u"rocher");
    EXPECT_EQ(lineAt(measured, 2), "02000");
    EXPECT_EQ(lineAt(comments, 1), "rocher");
}

} // namespace
} // namespace roadbook
