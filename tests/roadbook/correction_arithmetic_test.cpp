/*
 * Pins the two steps of the distance correction to the last bit: correctionRatio divides a true
 * length by the last measured distance, and correctedDistance multiplies a measured distance by
 * that ratio and truncates. Tables of named rows feed the parameterised tests, while separate
 * tests cover double rounding and a zero divisor. The product tests take their ratio from
 * correctionRatio, so a change in its last bit can also show up as a whole unit in a product.
 */
#include "roadbook/correction_arithmetic.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>

namespace roadbook {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct RatioCase {
    const char* name;
    std::int32_t trueLength;
    std::int32_t lastMeasured;
    double expected;
};

std::ostream& operator<<(std::ostream& stream, const RatioCase& row) {
    return stream << row.name;
}

// The decimal expansions are the known ratios of these zones (the first one whole); each
// literal has digits enough to name exactly one double.
const RatioCase kRatioCases[] = {
    {"Thirds", 1000, 3, 333.33333333333331438552704639732837677001953125},
    {"ShortBy20", 2500, 2480, 1.00806451612903225090},
    {"ShortBy3", 1000, 997, 1.00300902708124373141},
    {"LongBy100", 2100, 2000, 1.05000000000000004440},
    {"HalfwayBetweenDoublesRoundsUp", 1840, 2051, 0.89712335446123847582},
    {"HalfwayBetweenDoublesRoundsDown", 1869, 2155, 0.86728538283062639457},
    {"Exact", 2000, 2000, 1.0},
    {"ZeroTrueLength", 0, 1234, 0.0},
    {"LargestMagnitude", kMin, -1, 2147483648.0},
    {"SmallestMagnitude", 1, kMin, -0x1p-31},
    {"NegativeQuotient", kMax, -3, -715827882.33333333333333333},
};

class CorrectionRatioTest : public testing::TestWithParam<RatioCase> {};

TEST_P(CorrectionRatioTest, IsTheQuotientRoundedTo64BitsThenToADouble) {
    const RatioCase& row = GetParam();
    // Compared for equality, with no tolerance: a ratio one unit off in the last place must fail.
    // An empty result fails too, since it never equals an optional that holds a value.
    EXPECT_EQ(correctionRatio(row.trueLength, row.lastMeasured), std::optional<double>(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, CorrectionRatioTest, testing::ValuesIn(kRatioCases),
                         [](const testing::TestParamInfo<RatioCase>& info) { return info.param.name; });

// Rounding the quotient once, straight to a double, lands one unit in the last place off
// on these two zones, one on each side. (Double division is correctly rounded here.)
TEST(CorrectionRatio, DiffersFromTheQuotientRoundedOnceToADouble) {
    // nextafter moves one double toward its second argument: up toward 1.0 here, down toward 0.0
    // for the next zone.
    EXPECT_EQ(correctionRatio(1840, 2051), std::nextafter(1840.0 / 2051.0, 1.0));
    EXPECT_EQ(correctionRatio(1869, 2155), std::nextafter(1869.0 / 2155.0, 0.0));
}

// A zero divisor gives an empty result, not an infinity, and 0 / 0 gives no NaN. A true length of
// zero is valid by itself: 0 / 1234 is 0.0 in the table above.
TEST(CorrectionRatio, FailsForALastMeasuredDistanceOfZero) {
    EXPECT_EQ(correctionRatio(1000, 0), std::nullopt);
    EXPECT_EQ(correctionRatio(0, 0), std::nullopt);
    EXPECT_EQ(correctionRatio(-1000, 0), std::nullopt);
}

struct ProductCase {
    const char* name;
    std::int32_t trueLength;
    std::int32_t lastMeasured;
    std::int32_t measured;
    std::int64_t expected;
};

std::ostream& operator<<(std::ostream& stream, const ProductCase& row) {
    return stream << row.name;
}

// The expected values are 64-bit because products outgrow an int32: 99999 * 100000 is 9999900000,
// and kMin * kMin is 2^62. Truncation goes toward zero, so 2480 * (2500 / 2480) falls just short
// and gives 2499, and -5 * 0.5 = -2.5 gives -2, not -3.
const ProductCase kProductCases[] = {
    // 999.99999999999994315...: exact in 64 bits; rounded to a double it would be 1000.
    {"Not64BitsRoundedToADouble", 1000, 3, 3, 999},
    // 30314.99999999999999911...: rounds to 30315 in 64 bits; the exact product gives 30314.
    {"RoundedTo64BitsBeforeTruncation", 30315, 30526, 30526, 30315},
    {"JustAboveTheTrueLength", 1000, 997, 997, 1000},
    {"JustBelowTheTrueLength", 2500, 2480, 2480, 2499},
    {"TruncatedNotRoundedToNearest", 2500, 2480, 500, 504},
    {"NegativeProductTruncatedTowardZero", 1, 2, -5, -2},
    {"NegativeRatioTruncatedTowardZero", -1, 2, 5, -2},
    {"BeyondThe32BitRange", 100000, 1, 99999, 9999900000},
    {"LargestProduct", kMin, 1, kMin, 4611686018427387904},
    {"LargestNegativeProduct", kMin, -1, kMin, -4611686018427387904},
    {"LargestRatioTimesInt32Max", kMin, -1, kMax, 4611686016279904256},
    {"ZeroMeasured", 1840, 2051, 0, 0},
};

class CorrectedDistanceTest : public testing::TestWithParam<ProductCase> {};

TEST_P(CorrectedDistanceTest, IsTheProductRoundedTo64BitsAndTruncated) {
    const ProductCase& row = GetParam();
    const std::optional<double> ratio = correctionRatio(row.trueLength, row.lastMeasured);
    // Stops the test on an empty ratio, because the next line dereferences it.
    ASSERT_TRUE(ratio.has_value());
    EXPECT_EQ(correctedDistance(row.measured, *ratio), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CorrectedDistanceTest, testing::ValuesIn(kProductCases),
                         [](const testing::TestParamInfo<ProductCase>& info) { return info.param.name; });

} // namespace
} // namespace roadbook
