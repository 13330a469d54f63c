// The log a player's game keeps: bounded, the newest lines kept.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/core.h"

TEST(Log, APlayersLogKeepsOnlyItsLastLines) {
    eng::Log::clear();
    eng::Log::setLimit(100);
    for (int i = 0; i < 10000; ++i) (i % 2 ? eng::Log::info : eng::Log::error)("line " + std::to_string(i));
    eng::Log::setLimit(0);
    // Anything from the limit to twice the limit may remain, not exactly 100 lines.
    EXPECT_LE(eng::Log::lines().size(), 200u);
    EXPECT_GE(eng::Log::lines().size(), 100u);
    EXPECT_LE(eng::Log::errors().size(), 200u);
    EXPECT_EQ(eng::Log::lines().back(), "line 9999");
    EXPECT_EQ(eng::Log::errors().back(), "line 9998");
    eng::Log::clear();
}
