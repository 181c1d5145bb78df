/*
 * Checks how a designed colour is fitted to the background it is drawn on. contrastRatio is pinned
 * to worked numbers first, because the tests of readableOn use it as their measure. readableOn is
 * then held to two rules: on a light background the colour comes back untouched, on a darker one
 * it comes back with enough contrast, made lighter or darker as the background calls for.
 */
#include "app/readable_colour.h"

#include <gtest/gtest.h>

namespace {

// Worked values of WCAG's contrast ratio.
TEST(ContrastRatio, MatchesWorkedValues) {
    // Luminance is 0 for black and 1 for white, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The
    // order of the two colours must not matter.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 255), QColor(0x32, 0x32, 0x32)), 1.49, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 255), QColor(0xef, 0xef, 0xef)), 7.47, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(255, 0, 0), QColor(0x32, 0x32, 0x32)), 3.2, 0.05);
}

struct Case {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    QColor designed;
    QColor background;
};

class ReadableOn : public testing::TestWithParam<Case> {};

// On a background darker than a light palette's the colour stands out enough (or is white or
// black, where nothing stands out enough), and keeps its hue.
TEST_P(ReadableOn, DarkerBackgroundsGetAShadeThatStandsOut) {
    const Case& c = GetParam();
    const QColor readable = readableOn(c.designed, c.background);
    EXPECT_GE(contrastRatio(readable, c.background), kReadableContrast) << readable.name().toStdString();
    // Black, white and greys have no hue (Qt gives -1), so they can't be compared with a blue of
    // hue 240.
    if (c.designed != Qt::black && readable != Qt::black && readable != Qt::white) {
        EXPECT_EQ(readable.hue(), c.designed.hue()) << readable.name().toStdString();
    }
    // Red on black has (0.2126 + 0.05) / 0.05, about 5.25: a colour that already reaches the
    // threshold must not be touched.
    if (contrastRatio(c.designed, c.background) >= kReadableContrast) {
        EXPECT_EQ(readable, c.designed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ReadableOn,
    testing::Values(Case{"blue_on_gnome_dark", QColor(0, 0, 255), QColor(0x32, 0x32, 0x32)},
                    Case{"red_on_gnome_dark", QColor(255, 0, 0), QColor(0x32, 0x32, 0x32)},
                    Case{"black_on_a_dark_button", QColor(0, 0, 0), QColor(0x44, 0x44, 0x44)},
                    Case{"blue_on_black", QColor(0, 0, 255), QColor(0, 0, 0)},
                    Case{"red_on_black_already_stands_out", QColor(255, 0, 0), QColor(0, 0, 0)},
                    Case{"blue_on_breeze_dark", QColor(0, 0, 255), QColor(0x2a, 0x2e, 0x32)},
                    Case{"blue_on_a_mid_grey", QColor(0, 0, 255), QColor(0x6a, 0x6a, 0x6a)},
                    Case{"blue_on_qt6ct_s_dusk_grey_darkens", QColor(0, 0, 255), QColor(0x7f, 0x7f, 0x7f)},
                    Case{"red_on_qt6ct_s_dusk_grey_darkens", QColor(255, 0, 0), QColor(0x7f, 0x7f, 0x7f)},
                    Case{"red_on_a_light_grey_darkens", QColor(255, 0, 0), QColor(0xa0, 0xa0, 0xa0)}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// On 0x7f grey black reaches a contrast of about 5.2 and white 4.0, so there is more room below;
// on 0x32 white reaches 12.8 and black 1.6.
TEST(ReadableOn, DarkensOnAMidGreyAndLightensOnADarkOne) {
    EXPECT_LT(readableOn(QColor(255, 0, 0), QColor(0x7f, 0x7f, 0x7f)).lightness(),
              QColor(255, 0, 0).lightness());
    EXPECT_GT(readableOn(QColor(255, 0, 0), QColor(0x32, 0x32, 0x32)).lightness(),
              QColor(255, 0, 0).lightness());
}

TEST(ReadableOn, AsksForTheContrastGiven) {
    // The third argument takes the place of the usual threshold. The 21 asked for at the end is
    // reached by black and white alone; on 0x6a grey white gets to about 5.4.
    const QColor blue = readableOn(QColor(0, 0, 255), QColor(0x32, 0x32, 0x32), 7.0);
    EXPECT_GE(contrastRatio(blue, QColor(0x32, 0x32, 0x32)), 7.0);
    EXPECT_GT(blue.lightness(), readableOn(QColor(0, 0, 255), QColor(0x32, 0x32, 0x32)).lightness());
    // Where even white falls short, white.
    EXPECT_EQ(readableOn(QColor(0, 0, 255), QColor(0x6a, 0x6a, 0x6a), 21.0), QColor(Qt::white));
}

TEST(ReadableOn, LightBackgroundsKeepTheDesignsColours) {
    for (const QColor& background :
         {QColor(0xf0, 0xf0, 0xf0), QColor(Qt::white), QColor(0xef, 0xef, 0xef), QColor(0xd4, 0xd0, 0xc8),
          QColor(0xf6, 0xf5, 0xf4), QColor(0xc0, 0xc0, 0xc0)}) {
        // Red on 0xc0 grey has a contrast of about 2.2 and must still come back unchanged. The
        // lightest of the darker cases above is 0xa0, so the border has to stay between the two.
        for (const QColor& designed : {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 0, 0)}) {
            EXPECT_EQ(readableOn(designed, background), designed) << background.name().toStdString();
        }
    }
}

} // namespace
