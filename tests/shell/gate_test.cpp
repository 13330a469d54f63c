// The grown-ups' gate on the real menu: every way out asks it first; the right three keys open the address, a wrong
// key or a tap beside the card closes it with nothing opened; the preference switches it off; the game under it
// takes no press.
#include <gtest/gtest.h>

#include <algorithm>

#include "behaviours/SceneButton.h"
#include "shell/ParentalGate.h"
#include "shell/Words.h"
#include "support/engine_fixture.h"

namespace {

struct GateTest : ::testing::Test {
    testsupport::TestEngine t;
    void SetUp() override {
        ASSERT_TRUE(t.open("MainMenu"));
        t.seconds(1);
    }
    shell::ParentalGate* gate() {
        eng::Object* o = t->find("ParentalGate");
        return o ? o->get<shell::ParentalGate>() : nullptr;
    }
    void tapAt(eng::Vec2 p) {
        t.press(p.x, p.y);
        t.release();
        t.seconds(0.4);  // past the key's pressed-frame wait
    }
    void tapKey(int digit) { tapAt(t->find("Gate_Key" + std::to_string(digit))->position().xy()); }
};

TEST_F(GateTest, EveryWayOutAsksFirstAndTheRightKeysOpen) {
    struct Route { const char* what; const char* object; const char* message; };
    for (Route r : {Route{"privacy", "Menu", "policy"}, Route{"more games", "Links", "OpenMoreFun"},
                    Route{"the exit dialog's Yes", "Menu", "YesBtn"}}) {
        std::size_t before = t->urls().opened().size();
        ASSERT_TRUE(t->send(r.object, r.message)) << r.what;
        t.step();
        ASSERT_TRUE(gate()) << r.what;
        EXPECT_EQ(t->urls().opened().size(), before) << r.what << ": nothing opens before the grown-up answers";
        const std::string address = gate()->address;
        EXPECT_FALSE(address.empty()) << r.what;
        auto answer = gate()->answer;
        EXPECT_TRUE(answer[0] != answer[1] && answer[1] != answer[2] && answer[0] != answer[2]) << r.what;
        const std::string& q = t->find("Gate_Question")->text()->text;
        for (int d : answer) EXPECT_NE(q.find(shell::words("en", "gate.digit." + std::to_string(d))), std::string::npos) << q;
        tapKey(answer[0]);
        tapKey(answer[1]);
        EXPECT_EQ(t->urls().opened().size(), before) << r.what;
        tapKey(answer[2]);
        ASSERT_EQ(t->urls().opened().size(), before + 1) << r.what;
        EXPECT_EQ(t->urls().opened().back(), address) << r.what;
        t.step();
        EXPECT_FALSE(gate()) << r.what << ": the gate is gone once it has opened";
    }
}

TEST_F(GateTest, AWrongKeyOrATapBesideTheCardClosesItAndNothingOpens) {
    struct Case { const char* what; int wrongAfter; bool beside; };
    for (Case c : {Case{"a wrong first key", 0, false}, Case{"a wrong third key", 2, false},
                   Case{"a tap beside the card", 1, true}}) {
        t->send("Menu", "policy");
        t.step();
        ASSERT_TRUE(gate()) << c.what;
        auto answer = gate()->answer;
        for (int i = 0; i < c.wrongAfter; ++i) tapKey(answer[std::size_t(i)]);
        if (c.beside) {
            tapAt({0, 1.9f});  // on the card, not on a key: the gate stays
            EXPECT_TRUE(gate()) << c.what;
            tapAt({-5.9f, -3.2f});
        } else {
            int wrong = 0;
            while (std::find(answer.begin(), answer.end(), wrong) != answer.end()) ++wrong;
            tapKey(wrong);
        }
        t.step();
        EXPECT_FALSE(gate()) << c.what;
        EXPECT_TRUE(t->urls().opened().empty()) << c.what;
    }
}

TEST_F(GateTest, NothingUnderTheGateTakesAPressAndTheSettingSwitchesItOff) {
    t->send("Menu", "policy");
    t.step();
    ASSERT_TRUE(gate());
    // The menu's Play stands under the card's keys: a press there is the gate's, never Play's.
    eng::Object* play = t->find("Play");
    ASSERT_TRUE(play);
    t.press(play->position().x, play->position().y);
    t.step(3);
    EXPECT_FALSE(play->get<behaviours::SceneButton>()->buttonDown);
    t.release();
    t.seconds(0.5);
    EXPECT_EQ(t->currentSceneName(), "MainMenu");

    t->prefs().setInt("parentalGate", 0);
    t->send("Menu", "policy");
    t.step();
    EXPECT_EQ(t->urls().opened().size(), 1u) << "with the gate off, the address opens at once";
}

}  // namespace

TEST_F(GateTest, TheGrownUpsCornerOpensOnlyPastTheGate) {
    ASSERT_TRUE(t->send("Menu", "GrownUps_Btn"));
    t.step();
    ASSERT_TRUE(gate());
    auto answer = gate()->answer;
    tapKey((answer[0] + 1) % 10);  // a child's guess
    t.seconds(1);
    EXPECT_FALSE(gate());
    EXPECT_EQ(t->currentSceneName(), "MainMenu");

    ASSERT_TRUE(t->send("Menu", "GrownUps_Btn"));
    t.step();
    ASSERT_TRUE(gate());
    answer = gate()->answer;
    for (int d : answer) tapKey(d);  // the grown-up
    t.step(2);
    EXPECT_EQ(t->currentSceneName(), "Corner");
    EXPECT_TRUE(t->urls().opened().empty());

    // switched off, the corner opens at once
    t->prefs().setInt("parentalGate", 0);
    ASSERT_TRUE(t.open("MainMenu"));
    ASSERT_TRUE(t->send("Menu", "GrownUps_Btn"));
    t.step(2);
    EXPECT_FALSE(gate());
    EXPECT_EQ(t->currentSceneName(), "Corner");
}
