// The fake loading overlay on a fixture scene: hidden at first, one fake load per LoadScene, the 75 % ad step on
// every second load, the 90 % banner step, the end (load the scene or just close), the random background.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <string>

#include "shell/AdCalls.h"
#include "shell/FakeLoadingScript.h"
#include "support/engine_fixture.h"

namespace {

using Scenes = std::vector<std::pair<std::string, std::string>>;

// Backgrounds is pasted in as raw JSON, so callers pass a whole array such as [] or a quoted list.
// BannerBox is in the scene either way; withPlaceholder decides whether the script is given a
// reference to it. A load lasts 2 seconds here, which puts the 75 % step at 1.5 s and the 90 %
// step at 1.8 s.
std::string overlayScene(bool withPlaceholder, const std::string& backgrounds) {
    std::string refs = R"("bgImage": {"ref": "Bg"}, "loadingSlider": {"ref": "Bar"}, "arrayOfBg": )" + backgrounds;
    if (withPlaceholder) refs += R"(, "mr_bannerObject": {"ref": "BannerBox"})";
    return R"({"objects": [
      {"name": "BannerBox", "active": false},
      {"name": "Fake", "behaviours": [{"type": "FakeLoadingScript", "settings": {"maxLoadingTime": 2, )" + refs +
           R"(}}], "children": [
         {"name": "Bg", "sprite": {"collection": "backgrounds", "frame": "kitchen-plain"}},
         {"name": "Bar", "ui": {"slider": 0}}]}]})";
}

// Matches whole entries, so the arguments have to be spelled out: "ShowBanner" alone would not
// count "ShowBanner MEDIUM_RECTANGLE BOTTOM_LEFT".
int count(eng::Engine& e, const std::string& call) {
    const auto& r = shell::adCallRecord(e);
    return int(std::count(r.begin(), r.end(), call));
}

// The load counter and the target name are static and outlive each test's engine. Without this
// reset, the odd or even turn of a load would depend on which tests ran before.
struct FakeLoading : ::testing::Test {
    void SetUp() override {
        shell::FakeLoadingScript::adCount = 0;
        shell::FakeLoadingScript::sceneNameToLoad.clear();
    }
};

TEST_F(FakeLoading, HiddenUntilLoadSceneThenLoadsTheSceneAtTheEnd) {
    testsupport::SceneFolder dir(Scenes{{"Main", overlayScene(false, "[]")}, {"Next", R"({"objects": []})"}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    auto* fake = t->findAny("Fake");
    // The scene data leaves Fake active, so finding it inactive after a frame shows that the
    // script hid it.
    EXPECT_FALSE(fake->activeSelf());
    ASSERT_EQ(shell::FakeLoadingScript::instance, fake->get<shell::FakeLoadingScript>());
    // Drops what was recorded while the scene started, so the counts below belong to the load.
    shell::clearAdCallRecord(t.e());

    shell::FakeLoadingScript::LoadScene("Next");
    EXPECT_TRUE(fake->activeSelf());
    EXPECT_EQ(count(t.e(), "ShowBanner MEDIUM_RECTANGLE BOTTOM_LEFT"), 1);
    auto* script = fake->get<shell::FakeLoadingScript>();
    EXPECT_FLOAT_EQ(script->remainingTime, 2);
    t.seconds(1);
    // One of two seconds has passed, so the bar stands at half; the tolerance of 0.02 allows 0.04
    // s of frame rounding.
    EXPECT_NEAR(*t->findAny("Bar")->ui()->slider, 0.5f, 0.02f);
    EXPECT_FALSE(script->stop);
    // Brings the total to 2.05 s, just past the end of the load.
    t.seconds(1.05);
    EXPECT_TRUE(script->stop);
    // The scene change gets a few frames to happen. The script pointer belongs to Main, so it is
    // not read after this.
    t.step(10);
    EXPECT_EQ(t->currentSceneName(), "Next");
}

TEST_F(FakeLoading, EmptyNameRunsAFullLoadThenJustCloses) {
    testsupport::SceneFolder dir(Scenes{{"Main", overlayScene(false, "[]")}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    shell::clearAdCallRecord(t.e());
    shell::FakeLoadingScript::LoadScene("");
    // Still open at 1.9 s and closed at 2.1 s: an empty name does not shorten the load.
    t.seconds(1.9);
    EXPECT_TRUE(t->findAny("Fake")->activeSelf());
    t.seconds(0.2);
    EXPECT_FALSE(t->findAny("Fake")->activeSelf());
    EXPECT_EQ(t->currentSceneName(), "Main");
    EXPECT_EQ(count(t.e(), "HideBanner MEDIUM_RECTANGLE"), 1) << "closing hides the real banner";
    EXPECT_EQ(shell::FakeLoadingScript::sceneNameToLoad, "");
}

// The counter goes up at 75 % of each load and its new value decides: 1 is odd and asks for
// nothing, 2 is even and asks.
TEST_F(FakeLoading, EverySecondLoadAsksForAnInterstitialAtThreeQuarters) {
    testsupport::SceneFolder dir(Scenes{{"Main", overlayScene(false, "[]")}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    shell::clearAdCallRecord(t.e());

    shell::FakeLoadingScript::LoadScene("");
    t.seconds(1.45);  // 72 %
    EXPECT_EQ(shell::FakeLoadingScript::adCount, 0);
    // From 1.45 s to 1.55 s, or 72.5 % to 77.5 %, so the step at 1.5 s falls in between.
    t.seconds(0.1);
    EXPECT_EQ(shell::FakeLoadingScript::adCount, 1);
    EXPECT_EQ(count(t.e(), "isInterstitialAvailable"), 0) << "odd loads ask for nothing";
    // Runs the first load past its 2 seconds, so that the next call starts a fresh one.
    t.seconds(1);

    shell::FakeLoadingScript::LoadScene("");
    t.seconds(1.55);
    EXPECT_EQ(shell::FakeLoadingScript::adCount, 2);
    EXPECT_EQ(count(t.e(), "isInterstitialAvailable"), 1);
    // The bar stays above 75 % for the rest of the load, yet the count must not rise again.
    t.seconds(1);
    EXPECT_EQ(shell::FakeLoadingScript::adCount, 2) << "one count per load";
}

TEST_F(FakeLoading, PlaceholderBannerShownThenHiddenFromNinetyPercent) {
    testsupport::SceneFolder dir(Scenes{{"Main", overlayScene(true, "[]")}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    shell::clearAdCallRecord(t.e());
    auto* box = t->findAny("BannerBox");

    shell::FakeLoadingScript::LoadScene("");
    EXPECT_TRUE(box->activeSelf());
    // With a placeholder in the scene, the box stands in and the real banner is not asked for at
    // the start.
    EXPECT_EQ(count(t.e(), "ShowBanner MEDIUM_RECTANGLE BOTTOM_LEFT"), 0);
    t.seconds(1.75);  // 87.5 %
    EXPECT_TRUE(box->activeSelf());
    // Now at 1.85 s, or 92.5 %. That leaves 0.15 s of load, in which the three frames stepped
    // below must fit.
    t.seconds(0.1);
    EXPECT_FALSE(box->activeSelf());
    // Once the box is hidden, every later frame of the load asks the real banner to hide.
    int before = count(t.e(), "HideBanner MEDIUM_RECTANGLE");
    t.step(3);
    EXPECT_EQ(count(t.e(), "HideBanner MEDIUM_RECTANGLE"), before + 3);
}

TEST_F(FakeLoading, BackgroundIsPickedFromTheListOrLeftAlone) {
    {
        // An empty list keeps the frame from the scene data. The inner block ends this engine and
        // its folder before the second pair is made.
        testsupport::SceneFolder dir(Scenes{{"Main", overlayScene(false, "[]")}});
        testsupport::TestEngine t(dir.path());
        ASSERT_TRUE(t.open("Main"));
        t.step();
        shell::FakeLoadingScript::LoadScene("");
        EXPECT_EQ(t->findAny("Bg")->sprite()->frame, "kitchen-plain");
    }
    testsupport::SceneFolder dir(Scenes{{"Main", overlayScene(false, R"(["kitchen-window", "kitchen-shelf"])")}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    t.step();
    bool seen[2] = {false, false};
    // If both pictures are equally likely, 40 picks miss one of them about once in 5 * 10^11 runs,
    // so the random choice does not make the test flaky.
    for (int i = 0; i < 40; ++i) {
        shell::FakeLoadingScript::LoadScene("");
        const std::string& f = t->findAny("Bg")->sprite()->frame;
        ASSERT_TRUE(f == "kitchen-window" || f == "kitchen-shelf") << f;
        // The comparison is the index: false marks the window in slot 0, true marks the shelf in
        // slot 1.
        seen[f == "kitchen-shelf"] = true;
        // Closes the overlay by hand instead of waiting out the 2 seconds, so each round begins a
        // new load and a new pick.
        t->findAny("Fake")->setActive(false);
        t.step();
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// Zero is refused while the scene loads, before any overlay could run with it. The error's path
// has to name the setting, so that whoever edits the data can find it.
TEST(FakeLoadingData, MaxLoadingTimeMustBePositive) {
    testsupport::SceneFolder dir(Scenes{{"Main", R"({"objects": [{"name": "Fake", "behaviours": [
        {"type": "FakeLoadingScript", "settings": {"maxLoadingTime": 0}}]}]})"}});
    testsupport::TestEngine t(dir.path());
    EXPECT_FALSE(t.open("Main"));
    ASSERT_TRUE(t->lastLoadError().has_value());
    EXPECT_NE(t->lastLoadError()->path.find("maxLoadingTime"), std::string::npos);
}

}  // namespace
