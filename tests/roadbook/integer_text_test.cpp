/*
 * Checks integerFromText against a table that pairs UTF-16 texts with a signed 32-bit value or
 * with no value. Each row runs as its own parameterized test: the one test body wraps the row's
 * text in a QStringView and compares the whole optional result. A newly accepted or refused form
 * therefore needs only a new row.
 */
#include "roadbook/integer_text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>

namespace roadbook {
namespace {

using namespace std::string_view_literals;

struct IntegerTextCase {
    const char* name;
    // The view carries its own length, so a row can hold a NUL in the middle of its text.
    std::u16string_view text;
    std::optional<std::int32_t> expected; // nothing: a conversion error
};

// gtest finds this by argument-dependent lookup and prints the row's name in its messages instead
// of the struct's bytes.
std::ostream& operator<<(std::ostream& stream, const IntegerTextCase& row) {
    return stream << row.name;
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::nullopt_t kError = std::nullopt;

// Decimal texts must fit the signed range, while up to eight significant hexadecimal digits are
// taken as a 32-bit pattern: $3E8 is 3*256 + 14*16 + 8 = 1000 and $FFFFFFFF is -1, yet 2147483648
// is an error. The NUL row splits its literal because \0 followed directly by 00 would be read as
// one octal escape, and it states the length 5 because a view made from the pointer alone would
// end at the NUL.
const IntegerTextCase kIntegerTextCases[] = {
    {"Decimal", u"1000", 1000},
    {"PlusSign", u"+1000", 1000},
    {"LeadingZeros", u"0001000", 1000},
    {"LeadingSpaces", u"   1000", 1000},
    {"DollarPrefix", u"$3E8", 1000},
    {"LowerXPrefix", u"x3e8", 1000},
    {"UpperXPrefix", u"X3E8", 1000},
    {"ZeroLowerXPrefix", u"0x3E8", 1000},
    {"ZeroUpperXPrefixMixedCaseDigits", u"0X3e8", 1000},
    {"HexAfterLeadingSpaces", u"  $3E8", 1000},
    {"LandmarkText", u"01234", 1234},
    {"Negative", u"-250", -250},
    {"NegativeLeadingZero", u"-0250", -250},
    {"Zero", u"0", 0},
    {"MinusZero", u"-0", 0},
    {"Int32Max", u"2147483647", kMax},
    {"Int32Min", u"-2147483648", kMin},
    {"Int32MaxAfterManyZeros", u"00000000000000002147483647", kMax},
    {"Int32MinAfterManyZeros", u"-00000000000000002147483648", kMin},
    {"HexAllOnesIsMinusOne", u"$FFFFFFFF", -1},
    {"HexSignBitIsInt32Min", u"$80000000", kMin},
    {"HexInt32Max", u"0x7fffffff", kMax},
    {"HexLeadingZerosNotCounted", u"$00000000FF", 255},
    {"HexLeadingZeroBeforeEightDigits", u"x0FFFFFFFF", -1},

    {"EmptyText", u"", kError},
    {"OneSpace", u" ", kError},
    {"TrailingSpace", u"1000 ", kError},
    {"SpaceAsGroupSeparator", u"1 000", kError},
    {"DecimalComma", u"1000,5", kError},
    {"DecimalPoint", u"1.5", kError},
    {"UnitAfterDigits", u"1000m", kError},
    {"Exponent", u"1e3", kError},
    {"SignAlone", u"-", kError},
    {"PlusAlone", u"+", kError},
    {"SpaceAfterSign", u"- 250", kError},
    {"TwoSigns", u"+-250", kError},
    {"MinusBeforeDollar", u"-$3E8", kError},
    {"PlusBeforeZeroX", u"+0x10", kError},
    {"DollarAlone", u"$", kError},
    {"ZeroXAlone", u"0x", kError},
    {"XAlone", u"X", kError},
    {"TwoZerosBeforeX", u"00x10", kError},
    {"TwoPrefixes", u"$0x10", kError},
    {"HexDigitBeyondF", u"$3G8", kError},
    {"HexDigitsWithoutPrefix", u"3E8", kError},
    {"Int32MaxPlusOne", u"2147483648", kError},
    {"Int32MinMinusOne", u"-2147483649", kError},
    {"FarBeyondInt32", u"99999999999999999999", kError},
    {"HexNineSignificantDigits", u"$100000000", kError},
    {"TabBeforeDigits", u"\t1000", kError},
    {"NoBreakSpaceBeforeDigits", u"\u00A01000", kError},
    {"NulInsideDigits",
     std::u16string_view(u"10\0"
                         u"00",
                         5),
     kError},
    {"ArabicIndicDigits", u"\u0661\u0660\u0660\u0660", kError},
    {"FullwidthDigits", u"\uFF11\uFF10\uFF10\uFF10", kError},
    {"SuperscriptDigitAfterDigits", u"100\u00B2", kError},
    {"FullwidthHexDigitAfterPrefix", u"$\uFF21", kError},
};

class IntegerTextTest : public testing::TestWithParam<IntegerTextCase> {};

TEST_P(IntegerTextTest, ConvertsExactlyTheIntegerTextForms) {
    const IntegerTextCase& row = GetParam();
    const QStringView text(row.text.data(), static_cast<qsizetype>(row.text.size()));
    // Both sides are optionals, so an expected error matches only an empty result: a returned 0
    // would fail the row.
    EXPECT_EQ(integerFromText(text), row.expected);
}

// The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, IntegerTextTest, testing::ValuesIn(kIntegerTextCases),
                         [](const testing::TestParamInfo<IntegerTextCase>& info) { return info.param.name; });

} // namespace
} // namespace roadbook
