// Bobbing, pulsing and frame-by-frame blinking on fixture objects.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "behaviours/BlinkAnimation.h"
#include "support/engine_fixture.h"

namespace {

using Scenes = std::vector<std::pair<std::string, std::string>>;

// Builds the scene shared by these tests. The frames argument is JSON array text pasted in as it
// stands, so it must be valid JSON. Eye and Other start on "next", a frame none of the lists
// contain, which lets a test tell an untouched sprite from one that has begun to play.
std::string blinkScene(const std::string& frames, bool loop) {
    return R"({"objects": [
      {"name": "Eye", "sprite": {"collection": "ui", "frame": "next"}, "behaviours": [{"type": "BlinkAnimation",
       "settings": {"animArray": )" + frames + R"(, "time": 0.5, "loop": )" + (loop ? "true" : "false") + R"(}}]},
      {"name": "Other", "sprite": {"collection": "ui", "frame": "next"}},
      {"name": "Bob", "position": [1, 2, 5], "behaviours": [{"type": "JumpScript"}]},
      {"name": "Pulse", "scale": [0.5, 0.5, 1], "behaviours": [{"type": "ScaleScript"}]}]})";
}

struct Decorations : ::testing::Test {
    // The object and its sprite are used unchecked, so the name must belong to an object with a
    // sprite.
    std::string frameOf(testsupport::TestEngine& t, const char* name) { return t->findAny(name)->sprite()->frame; }
};

TEST_F(Decorations, OnceThroughTheFramesAndTheLastStays) {
    testsupport::SceneFolder dir(Scenes{{"Main", blinkScene(R"(["home", "back", "yes"])", false)}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();  // the object's first frame: the run starts
    t.seconds(0.45);
    EXPECT_EQ(frameOf(t, "Eye"), "next");
    t.seconds(0.1);
    EXPECT_EQ(frameOf(t, "Eye"), "home");
    t.seconds(0.5);
    EXPECT_EQ(frameOf(t, "Eye"), "back");
    t.seconds(0.5);
    EXPECT_EQ(frameOf(t, "Eye"), "yes");
    t.seconds(2);
    EXPECT_EQ(frameOf(t, "Eye"), "yes");
}

// The loop adds no extra pause at the wrap: home, back, home, back at 0.5, 1.0, 1.5 and 2.0 s,
// checked 0.05 s after the last three.
TEST_F(Decorations, LoopStartsOverTimeAfterTheLastFrame) {
    testsupport::SceneFolder dir(Scenes{{"Main", blinkScene(R"(["home", "back"])", true)}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    t.seconds(1.05);
    EXPECT_EQ(frameOf(t, "Eye"), "back");
    t.seconds(0.5);
    EXPECT_EQ(frameOf(t, "Eye"), "home");
    t.seconds(0.5);
    EXPECT_EQ(frameOf(t, "Eye"), "back");
}

// With no frames there is nothing to wait for between rounds, so a loop that went on would never
// give control back. The count of 0 shows that the sequence has ended and is not left waiting.
TEST_F(Decorations, EmptyListWithLoopDoesNothing) {
    testsupport::SceneFolder dir(Scenes{{"Main", blinkScene("[]", true)}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    t.seconds(2);
    EXPECT_EQ(frameOf(t, "Eye"), "next");
    EXPECT_EQ(t->waitingSequenceCount(), 0u);
}

// The frames come from Eye's own list, last one first, while the sprite that changes is the one on
// Other. Here too a wait of 0.5 s comes before the first frame.
TEST_F(Decorations, RepeatAnimationPlaysBackwardsOnTheNamedObject) {
    testsupport::SceneFolder dir(Scenes{{"Main", blinkScene(R"(["home", "back", "yes"])", false)}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    t->findAny("Eye")->get<behaviours::BlinkAnimation>()->repeatAnimation("Other");
    t.seconds(0.55);
    EXPECT_EQ(frameOf(t, "Other"), "yes");
    t.seconds(0.5);
    EXPECT_EQ(frameOf(t, "Other"), "back");
    t.seconds(0.5);
    EXPECT_EQ(frameOf(t, "Other"), "home");
}

// Both movements take half a second out and half a second back. The growth is an added 0.1, not
// ten per cent: 0.5 becomes 0.6, where a factor of 1.1 would give 0.55.
TEST_F(Decorations, BobGoesUpByATenthAndToDepthZeroAndPulseGrowsByATenth) {
    testsupport::SceneFolder dir(Scenes{{"Main", blinkScene("[]", false)}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    t.seconds(0.5);
    auto bob = t->findAny("Bob")->position();
    EXPECT_NEAR(bob.x, 1, 1e-3);
    EXPECT_NEAR(bob.y, 2.1, 0.01);
    EXPECT_NEAR(bob.z, 0, 0.2);  // a frame either way: 5 / 30 per frame
    auto pulse = t->findAny("Pulse")->localScale();
    EXPECT_NEAR(pulse.x, 0.6, 0.01);
    EXPECT_NEAR(pulse.y, 0.6, 0.01);
    EXPECT_FLOAT_EQ(pulse.z, 1);
    t.seconds(0.5);
    EXPECT_NEAR(t->findAny("Bob")->position().y, 2, 0.01);
    EXPECT_NEAR(t->findAny("Bob")->position().z, 5, 0.2);
    EXPECT_NEAR(t->findAny("Pulse")->localScale().x, 0.5, 0.01);
}

}  // namespace
