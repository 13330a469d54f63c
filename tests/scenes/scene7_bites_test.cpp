// Scene Seven's bite rules: the strict cake rectangle, bites as mask copies under "Mask", one bite handler however
// often the label is tapped, and the pointer hidden only for a finger.
#include <gtest/gtest.h>

#include "scenes/EatScript.h"
#include "scenes/FinalScene.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

using testsupport::TestEngine;

TEST(CakeRectangle, BoundsAreStrict) {
    struct Case { float x, y; bool on; };
    const Case cases[] = {
        {0, 0, true},
        {-1.93f, 0, false}, {2.11f, 0, false}, {0, -3.0f, false}, {0, 3.12f, false},
        {-1.9299f, 0, true}, {2.1099f, 0, true}, {0, -2.9999f, true}, {0, 3.1199f, true},
        {-1.93f, -3.0f, false}, {2.11f, 3.12f, false},
        {-5, 0, false}, {0, 5, false}, {3, -3.5f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scenes::FinalScene::onCake(c.x, c.y), c.on) << c.x << ", " << c.y;
}

class EatingScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(t.open("Scene7"));
        t.step(2);
    }
    void press(float x, float y, bool touch) {
        t->input().pointerDown(t->camera().worldToScreen({x, y, 0}), touch, touch ? 0 : -1);
        t.step();
        t->input().pointerUp(touch ? 0 : -1);
        t.step();
    }
    void tapToEat() {
        auto p = t->find("Text")->position();
        press(p.x, p.y, true);
        t.seconds(0.6);
    }
    TestEngine t;
};

TEST_F(EatingScene, ABiteIsAMaskCopyWhereThePressWas) {
    tapToEat();
    press(0.7f, -1.4f, true);
    auto* mask = t->find("Mask");
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->children().size(), 1u);
    auto* bite = mask->children()[0];
    EXPECT_NEAR(bite->position().x, 0.7f, 1e-3);
    EXPECT_NEAR(bite->position().y, -1.4f, 1e-3);
    ASSERT_NE(bite->sprite(), nullptr);
    EXPECT_EQ(bite->sprite()->mask, "cake");
    // the cake (the skirt) is what the bites hide, never the doll
    EXPECT_EQ(t->find("Doll")->sprite()->group, "");
    EXPECT_EQ(t->find("Skirt")->sprite()->group, "cake");
    EXPECT_EQ(state::GameManager::of(t.e()).EatCount, 1);
}

TEST_F(EatingScene, TappingTheLabelTwiceStillBitesOncePerPress) {
    auto p = t->find("Text")->position();
    press(p.x, p.y, true);
    t.seconds(0.2);
    press(p.x, p.y, true);
    t.seconds(0.8);
    EXPECT_EQ(t->find("Bg")->getAll<scenes::EatScript>().size(), 1u);
    press(0, 0, true);
    EXPECT_EQ(state::GameManager::of(t.e()).EatCount, 1);
}

TEST_F(EatingScene, OnlyATouchHidesThePointer) {
    tapToEat();
    ASSERT_TRUE(t->input().cursorVisible());
    press(0.2f, 0.2f, false);  // mouse
    EXPECT_TRUE(t->input().cursorVisible());
    press(0.2f, 0.2f, true);   // finger
    EXPECT_FALSE(t->input().cursorVisible());
    press(0.2f, 0.2f, false);  // the mouse again: the end buttons must not be hunted for blind
    EXPECT_TRUE(t->input().cursorVisible());
    press(-5.5f, -3.0f, false);  // off the cake, still on the background
    EXPECT_TRUE(t->input().cursorVisible());
    EXPECT_EQ(state::GameManager::of(t.e()).EatCount, 3);
}

TEST_F(EatingScene, EatCountStartsAtZeroOnEveryEntry) {
    tapToEat();
    press(0, 0, true);
    press(0, 0, true);
    ASSERT_EQ(state::GameManager::of(t.e()).EatCount, 2);
    ASSERT_TRUE(t.open("Scene7"));
    t.step(1);
    EXPECT_EQ(state::GameManager::of(t.e()).EatCount, 0);
    EXPECT_EQ(t->find("Mask")->children().size(), 0u);
    EXPECT_EQ(t->find("Bg")->get<scenes::EatScript>(), nullptr);
}

}  // namespace
