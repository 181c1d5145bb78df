// The cross-built GMP/MPFR and GoogleTest under Wine.
#include <gtest/gtest.h>
#include <memory>
#include <mpfr.h>
#include <string>

// Takes a square root at 128 bits, about 38 decimal digits, and checks it rounded to 30.
TEST(LibrariesSmoke, MpfrRoundsTheSquareRootOfTwoCorrectly) {
    mpfr_t root;
    mpfr_init2(root, 128);
    mpfr_sqrt_ui(root, 2, MPFR_RNDN);
    mpfr_exp_t exponent = 0;
    std::unique_ptr<char, decltype(&mpfr_free_str)> digits(
        mpfr_get_str(nullptr, &exponent, 10, 30, root, MPFR_RNDN), &mpfr_free_str);
    // The digits are a separate allocation, so root can go before ASSERT_NE, which returns early
    // on failure.
    mpfr_clear(root);
    ASSERT_NE(digits, nullptr);
    // sqrt(2) = 1.414213562373095048801688724209698...
    EXPECT_EQ(std::string(digits.get()), "141421356237309504880168872421");
    // MPFR puts the point before the first digit: 0.1414... times 10^1.
    EXPECT_EQ(exponent, 1);
}
