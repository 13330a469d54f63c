// Scene Seven's bites as the child sees them, from the software renderer's pixels: through a bite the board and
// the table show (never the doll below her waist), round it the cake's crumb, and nothing of it beyond the cake.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/render.h"
#include "support/engine_fixture.h"
#include "support/picture.h"

namespace {

using testsupport::Picture;
using testsupport::Rgb;
using testsupport::TestEngine;
using testsupport::shot;

Rgb at(const Picture& s, TestEngine& t, float x, float y) { return testsupport::at(s.get(), t.e(), x, y); }

bool same(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 12; }
// The baked sponge: warm yellow-orange, little blue (the table's wood has more, the wall and the skirts far more).
bool crumb(Rgb c) { return c.r > 200 && c.g > 120 && c.b < 130; }

TEST(SceneSevenBitePicture, ABiteShowsWhatLiesBehindTheCakeRimmedWithCrumb) {
    TestEngine t;
    ASSERT_TRUE(t.open("Scene7"));
    t.step(2);
    auto tap = [&](float x, float y) {
        t->input().pointerDown(t->camera().worldToScreen({x, y, 0}), true, 0);
        t.step();
        t->input().pointerUp(0);
        t.step();
    };
    const eng::Vec3 label = t->find("Text")->position();
    tap(label.x, label.y);
    t.seconds(0.7);
    t->find("Hint")->setActive(false);
    Picture whole = shot(t);
    // One bite in the middle of the skirt, one at her waist, one on the skirt's right edge.
    const eng::Vec2 middle{0.6f, -1.5f}, waist{0.09f, 0.25f}, edge{1.95f, -1.5f};
    for (eng::Vec2 b : {middle, waist, edge}) tap(b.x, b.y);
    t.seconds(3);  // the sparkles are gone
    Picture bitten = shot(t);
    t->find("Skirt")->setActive(false);
    Picture behind = shot(t);
    t->find("Doll")->setActive(false);
    Picture bare = shot(t);
    ASSERT_TRUE(whole && bitten && behind && bare);

    EXPECT_TRUE(same(at(bitten, t, middle.x, middle.y), at(behind, t, middle.x, middle.y))) << "eaten through";
    EXPECT_FALSE(same(at(whole, t, middle.x, middle.y), at(behind, t, middle.x, middle.y))) << "the cake was there";
    // Round the hole, where the bite's bumps reach furthest: the crumb.
    int crumbs = 0;
    for (eng::Vec2 d : {eng::Vec2{0, 0.49f}, {0, -0.49f}, {0.466f, 0.151f}, {-0.466f, -0.151f}})
        crumbs += crumb(at(bitten, t, middle.x + d.x, middle.y + d.y));
    EXPECT_GE(crumbs, 3) << "a crumb rim round the bite";
    // Just below her waist, in the bite: neither the cake nor any more of the doll.
    EXPECT_TRUE(same(at(bitten, t, waist.x, 0.15f), at(bare, t, waist.x, 0.15f)));
    // The waist bite's rim reaches up over the doll, the edge bite's beyond the skirt: nothing of either shows.
    EXPECT_TRUE(same(at(bitten, t, waist.x, waist.y + 0.49f), at(whole, t, waist.x, waist.y + 0.49f))) << "the doll";
    EXPECT_TRUE(same(at(bitten, t, edge.x + 0.46f, edge.y), at(whole, t, edge.x + 0.46f, edge.y))) << "the table";
    eng::sdl::releaseHeadless();
}

}  // namespace
