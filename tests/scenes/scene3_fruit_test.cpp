// Scene Three's fruit choice and mixing, driven through the controller's messages on the game's own scene data:
// the cases a child cannot reach through the panel in one frame, and the button numbers the panel never sends.
#include <gtest/gtest.h>

#include <string>

#include "behaviours/Drag.h"
#include "platform/engine/engine.h"
#include "scenes/SceneThree.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

class SceneThreeFruit : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::clear();
        ASSERT_TRUE(t.open("Scene3"));
        t.step(2);
        auto* obj = t->find("Scene_3");
        ASSERT_NE(obj, nullptr);
        s = obj->get<scenes::SceneThree>();
        ASSERT_NE(s, nullptr);
    }
    // The cream is in and the panel is up, as one frame after the cream's pour.
    void creamIn(int count) {
        s->count = count;
        s->CreamIn = true;
        t.step(1);
        ASSERT_NE(s->Panel.get(), nullptr);
        ASSERT_TRUE(s->Panel->activeSelf());
    }
    int pieces() { return int(t->find("Fruit")->children().size()); }

    testsupport::TestEngine t;
    scenes::SceneThree* s = nullptr;
};

TEST_F(SceneThreeFruit, ButtonNumbersWithoutAPieceAreIgnored) {
    creamIn(4);
    state::GameManager::of(t.e()).i_isObj = 2;
    for (int n : {0, -1, 6, 100}) {
        SCOPED_TRACE(n);
        t->send("Scene_3", "Creat_Objs", n);
        t.step(1);
        EXPECT_EQ(state::GameManager::of(t.e()).i_isObj, 2);
        EXPECT_EQ(s->btnpressed, 0);
        EXPECT_EQ(s->countFruit, 0);
        EXPECT_FALSE(s->Obj_2);
        EXPECT_EQ(pieces(), 0);
        EXPECT_TRUE(s->Panel->activeSelf());
        EXPECT_FALSE(t->find("Click_S")->audio()->isPlaying());
        EXPECT_TRUE(testsupport::logged("Creat_Objs ignored: no fruit " + std::to_string(n)));
    }
    EXPECT_EQ(testsupport::loggedCount("Obj Index"), 0);

    // The panel's own numbers still work afterwards.
    t->send("Scene_3", "Creat_Objs", 5);
    EXPECT_EQ(state::GameManager::of(t.e()).i_isObj, 5);
    EXPECT_EQ(s->countFruit, 1);
}

TEST_F(SceneThreeFruit, SecondPressOfTheSameFruitKeepsThePanelAndTheMixerWaits) {
    creamIn(7);
    t->send("Scene_3", "Creat_Objs", 1);
    t->send("Scene_3", "Creat_Objs", 1);
    EXPECT_EQ(s->countFruit, 2);
    t.seconds(1);
    EXPECT_TRUE(s->Panel->activeSelf());
    EXPECT_EQ(s->count, 7);
    EXPECT_EQ(t->find("mixer")->get<behaviours::Drag>(), nullptr);
    EXPECT_EQ(pieces(), 2);

    // Another fruit starts the count again: the earlier pieces go, the panel goes, the mixer comes.
    t->send("Scene_3", "Creat_Objs", 4);
    EXPECT_EQ(s->countFruit, 1);
    EXPECT_EQ(state::GameManager::of(t.e()).i_isObj, 4);
    EXPECT_EQ(s->btnpressed, 1);
    t.step(1);
    EXPECT_EQ(pieces(), 1);
    EXPECT_EQ(t->find("Fruit")->children().front(), s->Obj_2.get());
    EXPECT_FALSE(s->Panel->activeSelf());
    EXPECT_EQ(s->count, 8);
    EXPECT_NE(t->find("mixer")->get<behaviours::Drag>(), nullptr);
    t.step(1);
    EXPECT_EQ(s->count, 8);
}

TEST_F(SceneThreeFruit, EachFruitMixesWithItsOwnClip) {
    auto* layer = t->find("final_layer");
    ASSERT_NE(layer, nullptr);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        state::GameManager::of(t.e()).i_isObj = n;
        layer->animator()->stop();
        t->send("Scene_3", "Mixing");
        EXPECT_EQ(layer->animator()->currentClip(), "F" + std::to_string(n));
        EXPECT_TRUE(layer->animator()->isPlaying());
        ASSERT_GE(layer->animator()->clips.at("F" + std::to_string(n)).frames.size(), 12u);
        // Paused by the handler when the mixer leaves the bowl: the next call resumes where it stopped.
        t.step(10);
        int at = layer->animator()->currentFrameIndex();
        layer->animator()->pause();
        t.step(10);
        t->send("Scene_3", "Mixing");
        EXPECT_FALSE(layer->animator()->isPaused());
        EXPECT_EQ(layer->animator()->currentFrameIndex(), at);
    }
}

}  // namespace
