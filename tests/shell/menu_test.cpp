// The menu asks for the bottom banner on every visit and always sets LevelValue back to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/AdCalls.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

TEST(MainMenu, BannerOnEveryVisitAndLevelValueZero) {
    testsupport::TestEngine t(DOLLCAKE_TESTS_DIR "/fixtures/shell");
    for (int visit = 1; visit <= 2; ++visit) {
        state::GameManager::of(t.e()).LevelValue = 8;
        ASSERT_TRUE(t.open("MainMenu"));
        t.step(2);
        EXPECT_EQ(state::GameManager::of(t.e()).LevelValue, 0);
        const auto& r = shell::adCallRecord(t.e());
        EXPECT_EQ(std::count(r.begin(), r.end(), "ShowBanner SMARTBANNER BOTTOM_CENTER"), visit);
    }
}

}  // namespace
