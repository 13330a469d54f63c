// Scene buttons driven through the real engine: press, slide off and on, lift, covered buttons, switching off,
// a release message changed at run time, and the real-time grow and pressed-frame wait.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "behaviours/SceneButton.h"
#include "support/engine_fixture.h"

namespace {

using Scenes = std::vector<std::pair<std::string, std::string>>;

// Records the messages a button sends.
class ButtonProbe : public eng::Behaviour {
    // The macro goes inside the class body, and DC_REGISTER_BEHAVIOUR below has to be there too:
    // buttonScene puts this probe on Target purely by its type name, "ButtonProbe".
    DC_BEHAVIOUR(ButtonProbe)
public:
    std::vector<std::string> got;
    std::vector<int> args;
    void Hit() { got.push_back("Hit"); }
    void Other() { got.push_back("Other"); }
    void Down() { got.push_back("Down"); }
    // Logs the call and its argument separately, so a test can check both that one call arrived
    // and which number it carried.
    void Doll_Change(int n) {
        got.push_back("Doll_Change");
        args.push_back(n);
    }
    // Messages reach the probe by the text names listed here, the same text the scenes put in
    // ActionUp and ActionDown. A new recording method also needs a row in this table. The table is
    // static because a reference to it is returned.
    const eng::MessageTable& messages() const override {
        static const eng::MessageTable t{
            eng::method<&ButtonProbe::Hit>("Hit"),
            eng::method<&ButtonProbe::Other>("Other"),
            eng::method<&ButtonProbe::Down>("Down"),
            eng::method<&ButtonProbe::Doll_Change>("Doll_Change"),
        };
        return t;
    }
};
DC_REGISTER_BEHAVIOUR(ButtonProbe);

// extraSettings is pasted after Btn's last setting, still inside its settings object, so a
// non-empty value must begin with a comma. An empty one leaves the JSON valid. Btn's 1 x 1
// collider at scale 2 covers -1 to 1 on both axes. Under and Cover share the spot (4, 0), with
// Cover in front at z -1 and carrying no button.
std::string buttonScene(const std::string& extraSettings) {
    return R"({"objects": [
      {"name": "Target", "behaviours": [{"type": "ButtonProbe"}]},
      {"name": "Btn", "position": [0, 0, 0], "scale": [2, 2, 1],
       "sprite": {"collection": "ui", "frame": "next"}, "collider": {"size": [1, 1]},
       "behaviours": [{"type": "SceneButton", "settings": {"targetObject": {"ref": "Target"}, "ActionUp": "Hit",
          "ActionDown": "Down", "buttonDownSprite": "play", "buttonUpSprite": "home", "buttonPressedSprite": "yes")" +
           extraSettings + R"(}}]},
      {"name": "Under", "position": [4, 0, 0], "collider": {"size": [1, 1]},
       "behaviours": [{"type": "SceneButton", "settings": {"targetObject": {"ref": "Target"}, "ActionUp": "Other"}}]},
      {"name": "Cover", "position": [4, 0, -1], "collider": {"size": [1, 1]}}
    ]})";
}

// The order of the members matters: dir writes the scene folder and t is built from its path.
// Members are destroyed in reverse order, so the folder also outlives the engine that reads it.
struct ButtonTest : ::testing::Test {
    testsupport::SceneFolder dir;
    testsupport::TestEngine t;
    explicit ButtonTest(const std::string& extra = "")
        : dir(Scenes{{"Main", buttonScene(extra)}}), t(dir.path()) {}
    void SetUp() override {
        ASSERT_TRUE(t.open("Main"));
        t.step();
    }
    // These helpers look the object up again on each call and dereference it unchecked, so the
    // names must stay in step with buttonScene.
    eng::Object& btn() { return *t->findAny("Btn"); }
    behaviours::SceneButton& button() { return *btn().get<behaviours::SceneButton>(); }
    ButtonProbe& probe() { return *t->findAny("Target")->get<ButtonProbe>(); }
    std::string frame() { return btn().sprite()->frame; }
};

// The press is followed through time. One step in, the scale is strictly between 2 and 2.2; after
// three steps it is full and Down has been sent.
TEST_F(ButtonTest, CompletedPressGrowsSendsAndComesBack) {
    t.press(0, 0);
    EXPECT_TRUE(button().buttonDown);
    EXPECT_TRUE(probe().got.empty()) << "the down message waits for the grow";
    t.step();
    EXPECT_GT(btn().localScale().x, 2.0f);
    EXPECT_LT(btn().localScale().x, 2.2f);
    t.step(2);
    EXPECT_FLOAT_EQ(btn().localScale().x, 2.2f);  // grown from the scale it had: 2 x 1.1
    EXPECT_EQ(probe().got, std::vector<std::string>{"Down"});
    EXPECT_EQ(frame(), "play");

    // The lift sends Hit and shows the pressed frame within one step, while the scale takes a few
    // steps more to return. buttonDown stays true for as long as the pressed frame shows: still
    // set after a further 0.2 s, cleared after 0.15 s more.
    t.release();
    t.step();
    EXPECT_EQ(probe().got, (std::vector<std::string>{"Down", "Hit"}));
    EXPECT_EQ(frame(), "yes");
    t.step(3);
    EXPECT_FLOAT_EQ(btn().localScale().x, 2.0f);
    t.seconds(0.2);
    EXPECT_EQ(frame(), "yes") << "the pressed frame stays for pressedWaitTime";
    EXPECT_TRUE(button().buttonDown);
    t.seconds(0.15);
    EXPECT_EQ(frame(), "home");
    EXPECT_FALSE(button().buttonDown);
}

TEST_F(ButtonTest, SlidingOffAndLiftingSendsNothing) {
    t.press(0, 0);
    t.step(4);
    // Even at its grown scale of 2.2 the button reaches only 1.1 from its centre, so (2.5, 2.5) is
    // clearly off it.
    t.moveTo(2.5f, 2.5f);
    t.step();
    // Sliding off shows the up sprite, "home", and not the "next" frame the scene began with.
    EXPECT_EQ(frame(), "home");
    t.release();
    t.step(5);
    EXPECT_EQ(probe().got, std::vector<std::string>{"Down"});
    EXPECT_FLOAT_EQ(btn().localScale().x, 2.0f);
    EXPECT_EQ(frame(), "home");
    EXPECT_FALSE(button().buttonDown);
}

TEST_F(ButtonTest, SlidingBackOnCompletesThePressWithOneDownMessage) {
    t.press(0, 0);
    t.step(4);
    t.moveTo(3, 3);
    t.step(4);
    // (0.2, 0.1) is well inside the button, so the held finger takes up the same press again. The
    // button grows a second time, yet the exact comparison at the end allows a single Down.
    t.moveTo(0.2f, 0.1f);
    t.step(4);
    EXPECT_EQ(frame(), "play");
    EXPECT_FLOAT_EQ(btn().localScale().x, 2.2f);
    t.release();
    t.step();
    EXPECT_EQ(probe().got, (std::vector<std::string>{"Down", "Hit"}));
}

TEST_F(ButtonTest, CoveredButtonIgnoresTheFinger) {
    t.press(4, 0);
    t.step(5);
    t.release();
    t.step(5);
    EXPECT_TRUE(probe().got.empty());
    // Both buttons report to the same probe, so an empty log alone would not show whether Under
    // had taken the press without sending; its own flag does.
    EXPECT_FALSE(t->findAny("Under")->get<behaviours::SceneButton>()->buttonDown);
}

TEST_F(ButtonTest, SwitchedOffIgnoresPressesUntilSwitchedOn) {
    button().setEnabled(false);
    t.press(0, 0);
    t.step(4);
    t.release();
    t.step(4);
    EXPECT_TRUE(probe().got.empty());
    EXPECT_EQ(frame(), "next") << "a switched-off button keeps its look";

    button().setEnabled(true);
    t.step();
    t.press(0, 0);
    t.step(4);
    t.release();
    t.step();
    EXPECT_EQ(probe().got, (std::vector<std::string>{"Down", "Hit"}));
}

TEST_F(ButtonTest, ReleaseMessageChangedAtRunTime) {
    // The scene has already opened and run a frame with "Hit", so this passes only if the button
    // uses the field's current value and not one kept from loading. Down is untouched and still
    // comes from the scene.
    button().ActionUp = "Other";
    t.press(0, 0);
    t.step(4);
    t.release();
    t.step();
    EXPECT_EQ(probe().got, (std::vector<std::string>{"Down", "Other"}));
}

TEST_F(ButtonTest, GrowAndPressedWaitRunInRealTime) {
    // Game time stands still; real time goes on, as with a stopped game clock.
    const eng::Flicks frame60 = eng::toFlicks(1.0 / 60);
    // The pointer is driven through the input directly, in screen coordinates, and each frame is
    // run by hand with a game delta of 0 beside a real one of 1/60 s. Anything timed by the game
    // clock would stand still here.
    t->input().pointerDown(t->camera().worldToScreen({0, 0, 0}), true, 0);
    for (int i = 0; i < 4; ++i) t->frame(0, frame60);
    EXPECT_FLOAT_EQ(btn().localScale().x, 2.2f);
    t->input().pointerUp(0);
    for (int i = 0; i < 3; ++i) t->frame(0, frame60);
    EXPECT_EQ(probe().got, (std::vector<std::string>{"Down", "Hit"}));
    // Twenty frames of 1/60 s are about 0.33 s of real time, enough with the three before them for
    // the pressed frame to give way to "home".
    for (int i = 0; i < 20; ++i) t->frame(0, frame60);
    EXPECT_EQ(frame(), "home");
    EXPECT_FALSE(button().buttonDown);
}

// Every finger counts: a palm resting elsewhere (on nothing, or on another object) does not stop a tap; a second
// finger on a button already held is ignored, and its lift neither ends nor completes the first finger's press.
TEST_F(ButtonTest, EveryFingerCountsButOnePressPerButton) {
    auto& in = t->input();
    auto at = [&](float x, float y) { return t->camera().worldToScreen({x, y, 0}); };
    struct Case { const char* what; eng::Vec2 palm; std::vector<std::string> want; };
    // The second palm lands on Cover, which hides Under, so "Other" must not appear among the
    // messages.
    for (const Case& c : {Case{"palm on nothing", {-5, -3}, {"Down", "Hit"}},
                          Case{"palm on another object", {4, 0}, {"Down", "Hit"}}}) {
        probe().got.clear();
        in.pointerDown(at(c.palm.x, c.palm.y), true, 5);  // the palm stays down throughout
        t.step(2);
        in.pointerDown(at(0, 0), true, 1);
        t.step(4);
        in.pointerUp(1);
        // The wait outlasts the pressed frame. Both cases share one button, and the next tap needs
        // it to be up again.
        t.step(20);
        EXPECT_EQ(probe().got, c.want) << c.what;
        in.pointerUp(5);
        t.step(20);
    }
    probe().got.clear();
    in.pointerDown(at(0, 0), true, 1);
    t.step(4);
    in.pointerDown(at(0.2f, 0.2f), true, 2);  // a second finger on the held button
    t.step(2);
    in.pointerUp(2);
    t.step(2);
    EXPECT_EQ(probe().got, (std::vector<std::string>{"Down"})) << "the second finger neither pressed nor released it";
    EXPECT_TRUE(button().buttonDown);
    // The first finger still owns the press after the second has lifted: moving pointer 1 off the
    // button is what cancels it, so its lift sends no Hit.
    in.pointerMove(at(3, 3), 1);
    t.step();
    in.pointerUp(1);
    t.step(20);
    EXPECT_EQ(probe().got, (std::vector<std::string>{"Down"})) << "the first finger slid off: nothing sent";
}

struct FlatButtonTest : ButtonTest {
    // A factor of 1 makes the target scale 2 x 1 = 2, the scale the button already has. Down is
    // therefore sent during the press itself, before any step.
    FlatButtonTest() : ButtonTest(R"(, "targetScale": 1)") {}
};

TEST_F(FlatButtonTest, NoGrowMeansNoWaitBeforeTheDownMessage) {
    t.press(0, 0);
    EXPECT_EQ(probe().got, std::vector<std::string>{"Down"});
    EXPECT_EQ(frame(), "play");
    t.step(3);
    EXPECT_FLOAT_EQ(btn().localScale().x, 2.0f);
}

// itemNumber: sent as the argument when not 0, no argument otherwise.
struct ItemCase {
    int item;
    int expected;
};
class ItemNumberTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemNumberTest, ReleaseCarriesTheItemNumber) {
    // The number is part of the scene text, so each case writes its own folder and opens its own
    // engine. The doll has no position of its own, and the press at (0, 0) lands on it.
    testsupport::SceneFolder dir(Scenes{{"Main", R"({"objects": [
      {"name": "Target", "behaviours": [{"type": "ButtonProbe"}]},
      {"name": "Doll", "collider": {"size": [1, 1]}, "behaviours": [{"type": "SceneButton", "settings":
         {"targetObject": {"ref": "Target"}, "ActionUp": "Doll_Change", "itemNumber": )" +
                                               std::to_string(GetParam().item) + R"(}}]}]})"}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    t.press(0, 0);
    t.step(4);
    t.release();
    t.step();
    auto* probe = t->findAny("Target")->get<ButtonProbe>();
    // Fatal on purpose, as the next line reads args[0]. Item 0 also gives one call: sent without
    // an argument, the message still runs Doll_Change with n = 0.
    ASSERT_EQ(probe->args.size(), 1u);
    EXPECT_EQ(probe->args[0], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Items, ItemNumberTest, ::testing::Values(ItemCase{3, 3}, ItemCase{0, 0}, ItemCase{-2, -2}));

TEST(SceneButtonSetup, AddsAColliderSizedToTheSpriteAndAnAudioSourceForSounds) {
    testsupport::SceneFolder dir(Scenes{{"Main", R"({"objects": [
      {"name": "Play", "sprite": {"collection": "ui", "frame": "play"},
       "behaviours": [{"type": "SceneButton", "settings": {"buttonPressedSound": "Click_S"}}]},
      {"name": "Bare", "behaviours": [{"type": "SceneButton"}]}]})"}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    auto* play = t->findAny("Play");
    ASSERT_NE(play->collider(), nullptr);
    // The scene gives Play no collider and no scale, so these sizes come from the "play" frame
    // itself.
    EXPECT_NEAR(play->collider()->size.x, 2.4f, 1e-4);
    EXPECT_NEAR(play->collider()->size.y, 1.6f, 1e-4);
    EXPECT_FLOAT_EQ(play->collider()->depth, 0.2f);
    // Naming a sound is enough to get a source, which stays silent until it is used. Bare names no
    // sound and is checked below to have none.
    ASSERT_NE(play->audio(), nullptr);
    EXPECT_FALSE(play->audio()->isPlaying());
    // Default frame names the collection lacks resolve to no frame.
    EXPECT_EQ(play->get<behaviours::SceneButton>()->downFrame(), "");
    EXPECT_EQ(t->findAny("Bare")->audio(), nullptr);
}

}  // namespace
