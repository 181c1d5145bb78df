/*
 * Pins the ZR file byte for byte in two steps: zrFileText() lays out the lines as text, and
 * toWindows1252() turns that text into one byte per character. A line of the first part joins a
 * corrected distance and its comment by position; with raw data, an empty line and the measured
 * distances follow, then another empty line and the comments again. The landmark count alone
 * decides how many lines are written, whatever the length of the lists. The last test compares the
 * encoder with Qt's own converter, where this Qt has one.
 */
#include "roadbook/zr_file.h"

#include <gtest/gtest.h>
#include <ostream>
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <string_view>

namespace roadbook {
namespace {

using namespace Qt::StringLiterals;

// Converting a literal to string_view stops at its first NUL, so the NulKept row gives the length
// 1 itself.
QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray zrFileBytes(const QString& corrected, const QString& comments, const QString& measured,
                       int landmarkCount, bool includeRawData) {
    return toWindows1252(zrFileText(corrected, comments, measured, landmarkCount, includeRawData));
}

// Three landmarks of a zone of 2100 m, one comment with an accented letter.
const QString kCorrected = "00432\n01443\n02100\n";
const QString kComments = u"POTEAU\nBORNE INCENDIE\nrocher à droite\n"_s;
const QString kMeasured = "00412\n01375\n02000\n";

TEST(ZrFileTest, WritesTheZoneWithRawData) {
    const QByteArray expected = bytes("00432 POTEAU\r\n"
                                      "01443 BORNE INCENDIE\r\n"
                                      "02100 rocher \xE0 droite\r\n"
                                      "\r\n"
                                      "00412\r\n"
                                      "01375\r\n"
                                      "02000\r\n"
                                      "\r\n"
                                      "POTEAU\r\n"
                                      "BORNE INCENDIE\r\n"
                                      "rocher \xE0 droite\r\n");
    // Checks the literal above before it is used: 59 bytes of zone lines, 2 for the empty line, 21
    // of measured distances, 2 more, then 41 of comments make 125.
    ASSERT_EQ(expected.size(), 125);
    EXPECT_EQ(zrFileBytes(kCorrected, kComments, kMeasured, 3, true), expected);
}

TEST(ZrFileTest, WritesTheZoneWithoutRawData) {
    const QByteArray expected = bytes("00432 POTEAU\r\n"
                                      "01443 BORNE INCENDIE\r\n"
                                      "02100 rocher \xE0 droite\r\n");
    // 14 + 22 + 23 bytes: à counts as one, and no empty line follows the zone.
    ASSERT_EQ(expected.size(), 59);
    EXPECT_EQ(zrFileBytes(kCorrected, kComments, kMeasured, 3, false), expected);
}

struct ZrTextCase {
    const char* name;
    QString corrected;
    QString comments;
    QString measured;
    int landmarkCount;
    bool includeRawData;
    QString expected;
};

std::ostream& operator<<(std::ostream& stream, const ZrTextCase& row) {
    return stream << row.name;
}

// With n landmarks and raw data the text has 3n + 2 line ends: emptied lists with a count of 2
// give two lines of a single space, then six bare line ends. A list that is too short reads as
// empty lines, and one that is too long is cut at the count. The space after the distance stays
// even when the comment is empty. A comment of 5000 characters is cut to 4096, and its line end
// still follows.
const ZrTextCase kZrTextCases[] = {
    {"NoLandmarkNoRawDataIsEmpty", "", "", "", 0, false, ""},
    {"NoLandmarkWithRawDataIsTwoEmptyLines", "", "", "", 0, true, "\r\n\r\n"},
    {"NoLandmarkIgnoresFilledLists", kCorrected, kComments, kMeasured, 0, false, ""},
    {"EmptyCommentEndsWithSpace", "00432\n01443\n", "POTEAU\n\n", "00412\n01375\n", 2, false,
     "00432 POTEAU\r\n01443 \r\n"},
    {"EmptyCommentInRawComments", "00432\n", "\n", "00412\n", 1, true, "00432 \r\n\r\n00412\r\n\r\n\r\n"},
    {"CommentSpacesKept", "00432\n", " a  b \n", "00412\n", 1, false, "00432  a  b \r\n"},
    {"SecondExportOnEmptiedLists", "", "", "", 3, false, " \r\n \r\n \r\n"},
    {"SecondExportOnEmptiedListsWithRawData", "", "", "", 2, true, " \r\n \r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
    {"ListsLongerThanCountNotWritten", kCorrected, kComments, kMeasured + "03000\n", 2, true,
     "00432 POTEAU\r\n01443 BORNE INCENDIE\r\n\r\n00412\r\n01375\r\n\r\nPOTEAU\r\nBORNE INCENDIE\r\n"},
    {"ShortListsReadEmpty", "00432\n01443\n", "POTEAU\n", "00412\n", 2, true,
     "00432 POTEAU\r\n01443 \r\n\r\n00412\r\n\r\n\r\nPOTEAU\r\n\r\n"},
    {"ListsWithoutFinalBreakRead", "00432\n01443", "POTEAU\nBORNE", "00412\n01375", 2, false,
     "00432 POTEAU\r\n01443 BORNE\r\n"},
    {"HandEditedLineWrittenAsItReads", "00432 (?)\n", "POTEAU\n", "abc\n", 1, true,
     "00432 (?) POTEAU\r\n\r\nabc\r\n\r\nPOTEAU\r\n"},
    {"LongCommentCutAt4096", "00432\n", QString(5000, u'x') + u'\n', "00412\n", 1, false,
     u"00432 "_s + QString(4096, u'x') + u"\r\n"_s},
};

class ZrTextTest : public testing::TestWithParam<ZrTextCase> {};

TEST_P(ZrTextTest, TakesLinesByPositionUpToTheLandmarkCount) {
    const ZrTextCase& row = GetParam();
    EXPECT_EQ(zrFileText(row.corrected, row.comments, row.measured, row.landmarkCount, row.includeRawData),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ZrTextTest, testing::ValuesIn(kZrTextCases),
                         [](const testing::TestParamInfo<ZrTextCase>& info) { return info.param.name; });

TEST(ZrFileTest, FullSheetGivesAtMost6005Lines) {
    QString corrected;
    QString comments;
    QString measured;
    for (int i = 0; i < 2001; ++i) {
        corrected += QString::number(i).rightJustified(5, u'0') + u'\n';
        comments += u"repère "_s + QString::number(i) + u'\n';
        measured += QString::number(i).rightJustified(5, u'0') + u'\n';
    }
    const QString text = zrFileText(corrected, comments, measured, 2001, true);
    // 3 × 2001 + 2 = 6005: three blocks of 2001 lines and the two empty lines between them.
    EXPECT_EQ(text.count(u"\r\n"), 6005);
    EXPECT_TRUE(text.startsWith(u"00000 repère 0\r\n"));
    EXPECT_TRUE(text.endsWith(u"\r\nrepère 2000\r\n"));
    // Finds the seam before the raw distances: an empty line, then measured lines with no comment
    // beside them.
    EXPECT_TRUE(text.contains(u"\r\n\r\n00000\r\n00001\r\n"));
}

struct EncodingCase {
    const char* name;
    QString text;
    QByteArray expected;
};

std::ostream& operator<<(std::ostream& stream, const EncodingCase& row) {
    return stream << row.name;
}

// A character that the code page lacks becomes one question mark, whether it is a surrogate pair
// or a lone surrogate. In the row with 1A the literal is split because b is a hex digit, which the
// escape would otherwise take in.
const EncodingCase kEncodingCases[] = {
    {"Ascii", "00432 POTEAU\r\n", "00432 POTEAU\r\n"},
    {"AccentedLettersOneByteEach", u"àéèçÉ"_s, bytes("\xE0\xE9\xE8\xE7\xC9")},
    {"EuroSign", u"€"_s, bytes("\x80")},
    {"LigatureAndCurlyQuote", u"œ’"_s, bytes("\x9C\x92")},
    {"NoBreakSpaceAndYDiaeresis", u"\u00A0ÿ"_s, bytes("\xA0\xFF")},
    {"GreekLetterIsQuestionMark", u"Ω"_s, "?"},
    {"EmojiIsOneQuestionMark", u"a😀b"_s, "a?b"},
    {"LoneHighSurrogateIsQuestionMark", QString(QChar(0xD83D)) + u'b', "?b"},
    {"LoneLowSurrogateIsQuestionMark", QString(QChar(0xDE00)), "?"},
    {"InvisibleCharacterNotDropped", u"a\u200Bb"_s, "a?b"},
    {"SubstituteControlCharacterKept", u"a\u001Ab"_s,
     bytes("a\x1A"
           "b")},
    {"NulKept", QString(QChar(0)), bytes(std::string_view("\0", 1))},
    {"Empty", "", ""},
};

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, WritesOneWindows1252BytePerCharacter) {
    EXPECT_EQ(toWindows1252(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EncodingTest, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// Every character of the first plane against the system's own converter: what it maps and
// maps back is the same byte here, anything else is '?'.
TEST(EncodingTest, AgreesWithTheIcuConverterOnEveryCharacter) {
    QStringEncoder encoder("windows-1252");
    QStringDecoder decoder("windows-1252");
    if (!encoder.isValid() || !decoder.isValid()) {
        GTEST_SKIP() << "this Qt has no windows-1252 converter to compare with (built without ICU)";
    }
    for (char32_t code = 0; code <= 0xFFFF; ++code) {
        const QChar character(static_cast<char16_t>(code));
        // Half a pair is no character to compare, and the encoder keeps state between calls, so a
        // high surrogate could spill into the next one. The table above covers lone surrogates.
        if (character.isSurrogate()) {
            continue;
        }
        const QStringView one(&character, 1);
        const QByteArray reference = encoder.encode(one);
        // A character the converter cannot map comes out, if at all, as a substitute that decodes
        // to something else, so the comparison fails and a question mark is expected; Ω is such a
        // case.
        const bool roundTrips = reference.size() == 1 && QString(decoder.decode(reference)) == one;
        const QByteArray expected = roundTrips ? reference : QByteArray("?");
        // Stops at the first difference, so one wrong range does not print thousands of messages.
        ASSERT_EQ(toWindows1252(one), expected) << "U+" << std::hex << static_cast<unsigned>(code);
    }
}

} // namespace
} // namespace roadbook
