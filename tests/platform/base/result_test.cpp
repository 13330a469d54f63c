/*
 * Checks that a Result holds either a value or the reason there is none, and that the two cannot
 * be confused. The make helper yields a move-only pointer or a failure.
 */
#include "platform/base/result.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

eng::Result<std::unique_ptr<int>> make(bool good) {
    if (!good) return eng::fail("no number today");
    return std::make_unique<int>(7);
}

}  // namespace

TEST(Result, CarriesAValueOrItsReason) {
    auto good = make(true);
    ASSERT_TRUE(good);
    EXPECT_EQ(**good, 7);
    EXPECT_EQ(good.error(), "");
    std::unique_ptr<int> taken = std::move(good).value();  // move-only values come out whole
    EXPECT_EQ(*taken, 7);

    auto bad = make(false);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "no number today");
    // Taking from a failed result gives something that tests false, here in place of a pointer.
    EXPECT_FALSE(std::move(bad).take());
}

// Value and reason are both text here, so only the fail() wrapper marks a failure.
TEST(Result, AStringValueIsNotMistakenForAReason) {
    eng::Result<std::string> r = std::string("a value");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "a value");
    eng::Result<std::string> f = eng::fail("a reason");
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error(), "a reason");
    EXPECT_EQ(std::move(f).valueOr("fallback"), "fallback");
}

TEST(Result, VoidSaysOnlyWhetherAndWhy) {
    eng::Result<> done = eng::ok();
    EXPECT_TRUE(done);
    eng::Result<> refused = eng::fail("disk full");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), "disk full");
}
