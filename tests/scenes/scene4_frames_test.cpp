// Scene Four shows the cream, the loaded spoon and the cake's coat of the fruit picked in Scene Three, for every
// fruit of the panel.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "platform/engine/engine.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

std::string frameOf(eng::Engine& e, const char* name) {
    auto* o = e.findAny(name);
    return o && o->sprite() ? o->sprite()->frame : std::string("<none>");
}

TEST(SceneFourFrames, FollowTheChosenFruit) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        testsupport::TestEngine t;  // a fresh game state, as at launch
        state::GameManager::of(t.e()).i_isObj = n;
        const auto ahead = t->framesNamedBy("Scene4");  // what a window makes before the scene comes
        ASSERT_TRUE(t.open("Scene4"));
        t.step(1);
        const std::string k = std::to_string(n);
        EXPECT_EQ(frameOf(t.e(), "cream"), "c" + k);
        const auto* cream = t->findAny("cream")->sprite();
        EXPECT_NE(std::find(ahead.begin(), ahead.end(), std::pair{cream->collection, cream->frame}), ahead.end());
        EXPECT_EQ(frameOf(t.e(), "color"), "spoon-empty");
        t.seconds(2);  // the spoon and the bowl are in place

        t.press(-0.256f, 1.6404f);  // each input call is one frame
        t.moveTo(-2.9f, 0);          // into the bowl
        EXPECT_EQ(frameOf(t.e(), "color"), "spoon" + k);
        EXPECT_EQ(frameOf(t.e(), "cake_color"), "cake" + k);
        t.moveTo(1.8f, 0);  // over the cake: ten frames of spreading
        t.step(9);
        EXPECT_NEAR(t->find("cake_color")->sprite()->color.a, 0.02f, 1e-5f);
        EXPECT_NEAR(t->find("color")->sprite()->color.a, 0.98f, 1e-5f);
        t.release();
    }
}

}  // namespace
