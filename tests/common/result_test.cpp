/*
 * Checks that a Result holds either its value or a failure with its reason, and that asking for
 * the one it does not hold throws.
 */
#include "common/result.h"

#include <gtest/gtest.h>
#include <memory>
#include <variant>

namespace {

enum class Why { First, Second };

// A unique_ptr cannot be copied, so this compiles only if Result moves its value in.
fairezr::Result<std::unique_ptr<int>, Why> make(bool succeed) {
    if (!succeed) {
        return fairezr::Failure<Why>{Why::Second, "No space left on device"};
    }
    return std::make_unique<int>(42);
}

TEST(Result, CarriesTheValueOrTheKindAndTheSystemsReason) {
    auto made = make(true);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*std::move(made).value(), 42);

    const auto failed = make(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().kind, Why::Second);
    EXPECT_EQ(failed.failure().reason, "No space left on device");
    EXPECT_THROW(static_cast<void>(failed.value()), std::bad_variant_access);
}

TEST(Result, WithoutAValueIsSuccessUnlessGivenAFailure) {
    // Empty braces mean success here, as void has no value to give.
    const fairezr::Result<void> done = {};
    EXPECT_TRUE(done.ok());
    EXPECT_THROW(static_cast<void>(done.failure()), std::bad_optional_access);

    const fairezr::Result<void> refused = fairezr::Failure<>{"Permission denied"};
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().reason, "Permission denied");
}

} // namespace
