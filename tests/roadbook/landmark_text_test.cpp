/*
 * Checks that landmarkText writes five register values in decimal, one after another in array
 * order. Each table row runs as a separate test that carries the row's name.
 */
#include "roadbook/landmark_text.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <QString>

namespace roadbook {
namespace {

struct LandmarkTextCase {
    const char* name;
    std::array<std::int32_t, 5> registers; // ten-thousands first
    QString expected;
};

std::ostream& operator<<(std::ostream& stream, const LandmarkTextCase& row) {
    return stream << row.name;
}

// A register may need two digits, and nothing is carried into its neighbour: 0, 1, 2, 12, 5 joins
// to "012125", six characters. The text has five characters only while every register is between 0
// and 9.
const LandmarkTextCase kLandmarkTextCases[] = {
    {"NoDataYet", {0, 0, 0, 0, 0}, "00000"},
    {"LeadingZeroKept", {0, 1, 2, 3, 4}, "01234"},
    {"AllNines", {9, 9, 9, 9, 9}, "99999"},
    {"OneRegisterAboveNineGivesSixCharacters", {0, 1, 2, 12, 5}, "012125"},
    {"TenInUnits", {0, 0, 0, 0, 10}, "000010"},
    {"AllFifteen", {15, 15, 15, 15, 15}, "1515151515"},
};

class LandmarkTextTest : public testing::TestWithParam<LandmarkTextCase> {};

TEST_P(LandmarkTextTest, JoinsRegisterTextsTenThousandsFirst) {
    EXPECT_EQ(landmarkText(GetParam().registers), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LandmarkTextTest, testing::ValuesIn(kLandmarkTextCases),
                         [](const testing::TestParamInfo<LandmarkTextCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace roadbook
