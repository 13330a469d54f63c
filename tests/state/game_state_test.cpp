// The run's game state belongs to its engine: a second engine neither sees nor resets the first one's.
#include <gtest/gtest.h>

#include "state/GameManager.h"
#include "support/engine_fixture.h"

TEST(GameState, EachEngineKeepsItsOwnRun) {
    testsupport::TestEngine a;
    auto& mine = state::GameManager::of(a.e());
    mine.i_isObj = 3;
    ASSERT_TRUE(a->gameState().set("EatCount", "2"));
    {
        testsupport::TestEngine b;  // set up as the game is: a fresh run
        EXPECT_EQ(b->gameState().get("i_isObj"), "1");
        EXPECT_EQ(b->gameState().get("EatCount"), "0");
        ASSERT_TRUE(b->gameState().set("i_isObj", "5"));
        EXPECT_EQ(state::GameManager::of(b.e()).i_isObj, 5);
    }
    EXPECT_EQ(&state::GameManager::of(a.e()), &mine);
    EXPECT_EQ(a->gameState().get("i_isObj"), "3") << "another engine's run leaves this one's alone";
    EXPECT_EQ(a->gameState().get("EatCount"), "2");

    // An engine the game was not set up on still has a run of its own, from the initial values.
    testsupport::TestEngine bare({}, 60, false);
    EXPECT_EQ(state::GameManager::of(bare.e()).i_isObj, 1);
    EXPECT_EQ(state::GameManager::of(a.e()).i_isObj, 3);
}
