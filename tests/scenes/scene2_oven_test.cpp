// Scene Two on the game's own scene data, played through the finger: the open button's two pulses and how
// they end, and how long the baking lasts at different frame rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <tuple>

#include "behaviours/SceneButton.h"
#include "platform/engine/engine.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

using testsupport::TestEngine;

// The open button's world spot once the oven has come in.
constexpr float kButtonX = 5.1028f, kButtonY = -1.1104f;

// An angle in (-180, 180].
double normalised(double deg) {
    double a = std::fmod(deg, 360.0);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

class SceneTwoPlay {
public:
    explicit SceneTwoPlay(double fps) : t({}, fps) {
        eng::Log::clear();
        ok = t.open("Scene2");
        t.step(2);
    }
    eng::Object* obj(const char* name) { return t->find(name); }
    float buttonScale() { return obj("open_btn")->localScale().x; }
    // Steps until `done` holds; returns the frames it took, or -1 past `maxSeconds`.
    int until(const std::function<bool()>& done, double maxSeconds = 10) {
        int limit = int(std::ceil(maxSeconds * t.fps()));
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            t.step();
        }
        return -1;
    }
    void pour() {
        t.press(-3.2f, -1.3f);
        t.moveTo(1.2f, 1.0f);
        t.release();
        ASSERT_GE(until([&] { return obj("Bowl") == nullptr; }, 5), 0);
    }
    void ovenIn() { t.seconds(2.1); }  // the oven arrives 2 s after the bowl is gone
    void tapButton() {
        auto p = obj("open_btn")->position();
        t.press(p.x, p.y);
        t.release();
    }
    bool zoomed() { return obj("oven")->sprite()->frame == "oven-zoom"; }
    void moldIn() {
        ASSERT_GE(until([&] { return zoomed(); }, 2), 0);
        auto p = obj("mold")->position();
        t.press(p.x, p.y);
        t.moveTo(1.6f, 0.5f);
        t.release();
    }
    bool buttonEnabled() { return obj("open_btn")->get<behaviours::SceneButton>()->enabled(); }

    TestEngine t;
    bool ok = false;
};

TEST(SceneTwoButton, PulsesWhileItAnswersAndSettlesAtItsOwnSizeWhenItStops) {
    SceneTwoPlay s(60);
    ASSERT_TRUE(s.ok);
    s.pour();
    s.ovenIn();
    auto p = s.obj("open_btn")->position();
    EXPECT_NEAR(p.x, kButtonX, 1e-3);
    EXPECT_NEAR(p.y, kButtonY, 1e-3);

    auto range = [&](int frames) {
        float lo = 10, hi = 0;
        for (int i = 0; i < frames; ++i) {
            s.t.step();
            lo = std::min(lo, s.buttonScale());
            hi = std::max(hi, s.buttonScale());
        }
        return std::pair{lo, hi};
    };
    auto [lo, hi] = range(75);
    EXPECT_NEAR(lo, 1.0f, 0.02f);
    EXPECT_NEAR(hi, 1.3f, 0.02f);

    // Pressed: the pulse stops with the oven's opening and the button settles back at its own size.
    s.tapButton();
    ASSERT_GE(s.until([&] { return s.zoomed(); }, 1), 0);
    s.t.seconds(0.3);
    EXPECT_NEAR(s.buttonScale(), 1.0f, 1e-3f);
    s.t.seconds(1);
    EXPECT_NEAR(s.buttonScale(), 1.0f, 1e-3f);

    // Baking: switched off and still. Baked: pulsing again up to 1.4.
    s.moldIn();
    ASSERT_GE(s.until([&] { return !s.buttonEnabled(); }, 3), 0);
    EXPECT_NEAR(s.buttonScale(), 1.0f, 1e-3f);
    ASSERT_GE(s.until([&] { return s.buttonEnabled(); }, 5), 0);
    std::tie(lo, hi) = range(75);
    EXPECT_NEAR(lo, 1.0f, 0.02f);
    EXPECT_NEAR(hi, 1.4f, 0.02f);

    // The second press switches it off: no more pulse, its own size, for as long as the cake waits.
    s.tapButton();
    ASSERT_GE(s.until([&] { return s.zoomed(); }, 1), 0);
    EXPECT_FALSE(s.buttonEnabled());
    s.t.seconds(0.3);
    std::tie(lo, hi) = range(60);
    EXPECT_NEAR(lo, 1.0f, 1e-3f);
    EXPECT_NEAR(hi, 1.0f, 1e-3f);

    // The cake out on the table: it stays at its own size.
    auto m = s.obj("mold")->position();
    s.t.press(m.x, m.y);
    s.t.moveTo(-1.5f, -0.4f);
    s.t.release();
    ASSERT_GE(s.until([&] { return s.obj("Next_Btn")->localScale().x == 1; }, 2), 0);
    s.t.seconds(1);
    EXPECT_NEAR(s.buttonScale(), 1.0f, 1e-3f);
}

// Baking is 201 rounds of at least 0.01 s each: one frame a round up to 100 frames a second, two above.
struct BakingCase {
    double fps;
    int frames;
};
void PrintTo(const BakingCase& c, std::ostream* os) { *os << c.fps << " fps, " << c.frames << " frames"; }

class SceneTwoBaking : public ::testing::TestWithParam<BakingCase> {};

TEST_P(SceneTwoBaking, LastsTwoHundredAndOneRounds) {
    const auto c = GetParam();
    SceneTwoPlay s(c.fps);
    ASSERT_TRUE(s.ok);
    s.pour();
    s.ovenIn();
    s.tapButton();
    s.moldIn();
    // The button is off from the drop on; the baking begins 1.5 s later.
    EXPECT_FALSE(s.buttonEnabled());
    ASSERT_GE(s.until([&] { return s.obj("Timer_S")->audio()->isPlaying(); }, 3), 0);
    EXPECT_FLOAT_EQ(s.obj("After_bake")->sprite()->color.a, 0.0f);

    int frames = s.until([&] { return s.buttonEnabled(); }, 20);
    EXPECT_EQ(frames, c.frames);
    EXPECT_GE(s.obj("After_bake")->sprite()->color.a, 1.0f);
    EXPECT_LT(s.obj("B_mixing")->sprite()->color.a, 0.0f);
    EXPECT_FALSE(s.obj("Timer_S")->audio()->isPlaying());
    EXPECT_FALSE(s.obj("Oven_particle")->particles()->isPlaying());

    // 50 degrees a second, clockwise, for the whole bake; then it stays.
    float angle = s.obj("handle")->rotation();
    EXPECT_NEAR(normalised(angle), normalised(-50.0 * frames / c.fps), 0.05);
    s.t.seconds(1);
    EXPECT_FLOAT_EQ(s.obj("handle")->rotation(), angle);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SceneTwoBaking,
                         ::testing::Values(BakingCase{20, 201}, BakingCase{30, 201}, BakingCase{60, 201},
                                           BakingCase{100, 201}, BakingCase{120, 402}),
                         [](const auto& info) { return std::to_string(int(info.param.fps)) + "fps"; });

}  // namespace
