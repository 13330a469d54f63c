// Scenes Five and Six on the game's own scene data: the frames carried from earlier choices (named ahead for a
// window's art), every choice button wired to its own number, and a number the art lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

using testsupport::TestEngine;

std::string frameOf(TestEngine& t, const char* name) {
    auto* o = t->findAny(name);
    return o && o->sprite() ? o->sprite()->frame : std::string("<none>");
}

void tapObject(TestEngine& t, const char* name) {
    auto* o = t->find(name);
    ASSERT_NE(o, nullptr) << name;
    auto p = o->position();
    t.press(p.x, p.y);
    t.release();
    t.seconds(0.1);  // the button grows for a moment before its message goes out
}

TEST(DollScenes, StartShowsTheEarlierChoicesForEveryFruit) {
    for (int fruit = 1; fruit <= 5; ++fruit) {
        SCOPED_TRACE("fruit " + std::to_string(fruit));
        TestEngine t;
        auto& gm = state::GameManager::of(t.e());
        gm.i_isObj = fruit;
        gm.i_Doll = 7 - fruit;  // any doll, a different one each time
        // and a window makes what they show before they come: named ahead with the scene's own art
        auto namedAhead = [&](const char* scene, const char* object) {
            auto ahead = t->framesNamedBy(scene);
            auto* o = t->findAny(object);
            return o && o->sprite() &&
                   std::find(ahead.begin(), ahead.end(), std::pair{o->sprite()->collection, o->sprite()->frame}) != ahead.end();
        };
        ASSERT_TRUE(t.open("Scene5"));
        t.step(2);
        EXPECT_EQ(frameOf(t, "Cake"), "cake" + std::to_string(fruit));
        EXPECT_TRUE(namedAhead("Scene5", "Cake"));

        ASSERT_TRUE(t.open("Scene6"));
        t.step(2);
        EXPECT_EQ(frameOf(t, "Cake"), "cake" + std::to_string(fruit));
        EXPECT_EQ(frameOf(t, "Doll"), "d" + std::to_string(7 - fruit));
        EXPECT_TRUE(namedAhead("Scene6", "Cake"));
        EXPECT_TRUE(namedAhead("Scene6", "Doll"));
        EXPECT_EQ(frameOf(t, "Skirt"), "Empty_Obj");  // plain cake until a skirt is picked
    }
}

TEST(DollScenes, EachDollButtonPicksItsOwnDoll) {
    TestEngine t;
    ASSERT_TRUE(t.open("Scene5"));
    t.step(2);
    for (int n : {3, 1, 6, 2, 5, 4}) {
        std::string button = "Doll_Change" + std::to_string(n);
        SCOPED_TRACE(button);
        tapObject(t, button.c_str());
        EXPECT_EQ(state::GameManager::of(t.e()).i_Doll, n);
        EXPECT_EQ(frameOf(t, "Doll"), "d" + std::to_string(n));
        EXPECT_TRUE(t->findAny("Particle_Star")->particles()->isPlaying());
    }
}

TEST(DollScenes, EachSkirtButtonPicksItsOwnSkirtAndTheCakeStaysEmpty) {
    TestEngine t;
    state::GameManager::of(t.e()).i_isObj = 2;
    ASSERT_TRUE(t.open("Scene6"));
    t.step(2);
    EXPECT_EQ(frameOf(t, "Cake"), "cake2");
    for (int n : {4, 6, 1, 5, 2, 3}) {
        std::string button = "Skirt_Change" + std::to_string(n);
        SCOPED_TRACE(button);
        tapObject(t, button.c_str());
        EXPECT_EQ(state::GameManager::of(t.e()).i_Skirt, n);
        EXPECT_EQ(frameOf(t, "Skirt"), "c" + std::to_string(n));
        EXPECT_EQ(frameOf(t, "Cake"), "Empty_Obj");
    }
}

TEST(DollScenes, ANumberWithoutArtIsStoredAndTheFrameStays) {
    TestEngine t;
    ASSERT_TRUE(t.open("Scene5"));
    t.step(2);
    t->send("Scene_5", "Doll_Change", 2);
    t.step(1);
    t->send("Scene_5", "Doll_Change", 9);
    t.step(1);
    EXPECT_EQ(state::GameManager::of(t.e()).i_Doll, 9);
    EXPECT_EQ(frameOf(t, "Doll"), "d2");
    EXPECT_EQ(t->findAny("Next_Btn")->localScale(), (eng::Vec3{1, 1, 0}));
}

}  // namespace
