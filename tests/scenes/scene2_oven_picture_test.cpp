// Scene Two's oven as the child sees it, from the software renderer's pixels: the warm inside of the open oven
// holds the mold wherever it goes while the door is open, and the door opens and shuts without the oven moving
// under it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "behaviours/Drag.h"
#include "behaviours/IdleHint.h"
#include "platform/sdl/render.h"
#include "support/engine_fixture.h"
#include "support/picture.h"

namespace {

using testsupport::Picture;
using testsupport::Rgb;
using testsupport::TestEngine;
using testsupport::shot;

Rgb pixel(const Picture& s, int x, int y) { return testsupport::pixel(s.get(), x, y); }
Rgb at(const Picture& s, TestEngine& t, float x, float y) { return testsupport::at(s.get(), t.e(), x, y); }

// The glowing inside of the oven (walls, coil, rack): clearly red-orange. The body, its lip, the door, the
// control strip, the kitchen's wall and the outlines are not.
bool warmInside(Rgb c) { return c.r > c.g + 25 && c.r > c.b + 70; }

struct OvenPlay {
    TestEngine t;
    bool ok = t.open("Scene2");
    eng::Object* obj(const char* name) { return t->find(name); }
    bool until(bool (*done)(OvenPlay&), double seconds) {
        for (int n = 0; n < int(seconds * t.fps()); ++n, t.step())
            if (done(*this)) return true;
        return done(*this);
    }
    void tap(const char* name) {
        auto p = obj(name)->position();
        t.press(p.x, p.y);
        t.release();
    }
    void pourAndWaitForTheOven() {
        t.step(2);
        t.press(-3.2f, -1.3f);
        t.moveTo(1.2f, 1.0f);
        t.release();
        ASSERT_TRUE(until([](OvenPlay& s) { return s.obj("Bowl") == nullptr; }, 5));
        t.seconds(2.1);
    }
    void open() {
        tap("open_btn");
        ASSERT_TRUE(until([](OvenPlay& s) { return s.obj("mold")->get<behaviours::Drag>() != nullptr; }, 1.5));
    }
};

// The spots the mold takes while the door is open, as boxes round its pivot (world units): it lands at (0.8, 0.19)
// at scale (0.85, 0.7) after the drop; after baking it is at (0.7194, -0.083) at that scale and bounces to
// (1.0159, 0.6603), with the baked cake's dome on top.
struct MoldBox {
    eng::Vec2 at;
    float left, right, below, above;
};

// Each box on a grid of points, a finger's width in from its edges: the oven's warm inside shows at every one.
void expectInside(const Picture& p, TestEngine& t, const MoldBox& m, const char* what) {
    const float in = 0.12f;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            float x = m.at.x - m.left + in + (m.left + m.right - 2 * in) * float(i) / 6;
            float y = m.at.y - m.below + in + (m.below + m.above - 2 * in) * float(j) / 6;
            EXPECT_TRUE(warmInside(at(p, t, x, y))) << what << ": no opening at " << x << ", " << y;
        }
}

TEST(SceneTwoOvenPicture, EverySpotTheMoldTakesIsInsideTheOpening) {
    OvenPlay s;
    ASSERT_TRUE(s.ok);
    s.pourAndWaitForTheOven();
    s.open();
    s.obj("indicator1")->setActive(false);  // the pointing hand would hide part of the opening
    Picture open = shot(s.t);
    ASSERT_TRUE(open);
    expectInside(open, s.t, {{0.8f, 0.19f}, 1.0f, 1.0f, 0.5f, 0.42f}, "where the mold lands");
    // Where the drop counts from, where the mold lands and where both pointing hands carry it: in the opening.
    const auto zone = behaviours::kScene2Bowl;
    const eng::Vec2 landing{0.8f, 0.19f}, partHand{1.1916f, 0.8796f}, zoneCorner{zone.xMin + 0.1f, zone.yMin + 0.1f};
    eng::Vec2 sharedHand{-100, -100};
    for (const auto& g : s.obj("Hint")->get<behaviours::IdleHint>()->gestures)
        if (g.item == "mold" && g.whenIs == "false") sharedHand = g.to;
    for (eng::Vec2 p : {landing, partHand, sharedHand, zoneCorner}) {
        EXPECT_TRUE(zone.contains({p.x, p.y, 0})) << p.x << ", " << p.y;
        EXPECT_TRUE(warmInside(at(open, s.t, p.x, p.y))) << p.x << ", " << p.y;
    }
    // The door swings out to the left no further than the kitchen's window allows.
    EXPECT_FALSE(warmInside(at(open, s.t, -1.6f, 1.0f)));

    // In, baked, and open again: the oven stands higher now; the mold (hidden for the picture) starts low and
    // bounces forward.
    auto m = s.obj("mold")->position();
    s.t.press(m.x, m.y);
    s.t.moveTo(1.6f, 0.5f);
    s.t.release();
    ASSERT_TRUE(s.until([](OvenPlay& p) { return p.obj("open_btn")->localScale().x > 1.35f; }, 9));
    s.tap("open_btn");
    ASSERT_TRUE(s.until([](OvenPlay& p) { return p.obj("mold")->get<behaviours::Drag>() != nullptr; }, 1.5));
    s.obj("mold")->setActive(false);
    s.obj("indicator2")->setActive(false);
    Picture again = shot(s.t);
    ASSERT_TRUE(again);
    expectInside(again, s.t, {{0.7194f, -0.083f}, 1.0f, 1.0f, 0.5f, 0.8f}, "the baked mold as the door opens");
    expectInside(again, s.t, {{1.0159f, 0.6603f}, 1.0f, 1.0f, 0.5f, 0.8f}, "the baked mold brought forward");
    eng::sdl::releaseHeadless();
}

// Pixels that differ between two pictures over a band of the screen (world rectangle).
int differing(const Picture& a, const Picture& b, TestEngine& t, float x0, float x1, float y0, float y1) {
    eng::Vec2 p0 = t->camera().worldToScreen({x0, y1, 0}), p1 = t->camera().worldToScreen({x1, y0, 0});
    int n = 0;
    for (int y = int(p0.y); y < int(p1.y); ++y)
        for (int x = int(p0.x); x < int(p1.x); ++x) {
            Rgb u = pixel(a, x, y), v = pixel(b, x, y);
            if (std::abs(u.r - v.r) + std::abs(u.g - v.g) + std::abs(u.b - v.b) > 24) ++n;
        }
    return n;
}

// Around the door (the control strip, the body's frame above and below it, the kitchen just beyond) the open
// and the shut picture are the same pixels: the oven does not move when its door opens or shuts. The bands are
// the oven's own, in its pictures' units (100 to a world unit, y down, from its pivot), wherever it stands.
int movedAroundTheDoor(const Picture& a, const Picture& b, TestEngine& t) {
    eng::Object* oven = t->find("oven");
    const eng::Vec3 p = oven->position(), s = oven->localScale();
    auto band = [&](float ax0, float ax1, float ay0, float ay1) {
        return differing(a, b, t, p.x + ax0 / 100 * s.x, p.x + ax1 / 100 * s.x, p.y - ay1 / 100 * s.y,
                         p.y - ay0 / 100 * s.y);
    };
    return band(466, 680, -470, 260) + band(-160, 466, -470, -420) + band(-160, 466, 190, 260);
}

TEST(SceneTwoOvenPicture, TheDoorOpensAndShutsInPlace) {
    OvenPlay s;
    ASSERT_TRUE(s.ok);
    s.pourAndWaitForTheOven();
    // The child's finger is on the open button: the close-up of the open oven keeps the button there, in its
    // column of the oven, instead of moving the whole oven aside.
    const eng::Vec3 button = s.obj("open_btn")->position();
    s.open();
    EXPECT_NEAR(s.obj("open_btn")->position().x, button.x, 0.1f);

    // The mold goes in; the door shuts a second later.
    auto m = s.obj("mold")->position();
    s.t.press(m.x, m.y);
    s.t.moveTo(1.6f, 0.5f);
    s.t.release();
    s.t.seconds(0.6);
    s.obj("Hint")->setActive(false);
    Picture open = shot(s.t);
    ASSERT_TRUE(s.until([](OvenPlay& p) { return p.obj("oven")->sprite()->frame == "oven"; }, 1));
    Picture shut = shot(s.t);
    ASSERT_TRUE(open && shut);
    EXPECT_EQ(movedAroundTheDoor(open, shut, s.t), 0) << "the door shuts";

    // Baked: the door opens again, and when the cake is out it shuts.
    ASSERT_TRUE(s.until([](OvenPlay& p) { return p.obj("open_btn")->localScale().x > 1.35f; }, 8));
    s.tap("open_btn");
    ASSERT_TRUE(s.until([](OvenPlay& p) { return p.obj("mold")->get<behaviours::Drag>() != nullptr; }, 1.5));
    s.t.seconds(0.6);
    Picture again = shot(s.t);
    m = s.obj("mold")->position();
    s.t.press(m.x, m.y);
    s.t.moveTo(-1.5f, -0.4f);
    s.t.release();
    ASSERT_TRUE(s.until([](OvenPlay& p) { return p.obj("oven")->sprite()->frame == "oven"; }, 1.5));
    s.obj("Next_Btn")->setActive(false);
    Picture done = shot(s.t);
    ASSERT_TRUE(again && done);
    EXPECT_EQ(movedAroundTheDoor(again, done, s.t), 0) << "the door shuts after the cake is out";
    eng::sdl::releaseHeadless();
}

}  // namespace
