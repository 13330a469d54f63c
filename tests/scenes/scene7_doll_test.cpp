// Scene Seven as the child sees it: bites on the doll's head leave her face, bites on the skirt take cake away,
// and a bite at the foot of the cake shows the table, not a pale patch of plate.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "platform/sdl/render.h"
#include "support/engine_fixture.h"
#include "support/picture.h"

namespace {

using testsupport::Rgb;
using testsupport::at;

bool same(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 12; }
bool pale(Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }

TEST(SceneSevenPicture, BitesTakeCakeNeverTheDollNorShowThePlate) {
    testsupport::TestEngine t;
    ASSERT_TRUE(t.open("Scene7"));
    t.step(2);
    auto tap = [&](float x, float y) {
        t->input().pointerDown(t->camera().worldToScreen({x, y, 0}), true, 0);
        t.step();
        t->input().pointerUp(0);
        t.step();
    };
    auto p = t->find("Text")->position();
    tap(p.x, p.y);
    t.seconds(0.6);

    const float face[][2] = {{0.09f, 2.2f}, {-0.2f, 1.9f}, {0.35f, 1.8f}};
    const float skirt[2] = {1.2f, -1.0f};
    const float foot[2] = {0.09f, -2.55f};  // just above the plate's front lip
    auto drawnBefore = eng::sdl::renderHeadless(t.e());
    ASSERT_TRUE(drawnBefore) << drawnBefore.error();
    SDL_Surface* before = *drawnBefore;
    Rgb faceBefore[3];
    for (int i = 0; i < 3; ++i) faceBefore[i] = at(before, t.e(), face[i][0], face[i][1]);
    const Rgb skirtBefore = at(before, t.e(), skirt[0], skirt[1]);

    for (auto& f : face) tap(f[0], f[1]);
    tap(skirt[0], skirt[1]);
    tap(foot[0], foot[1] - 0.2f);
    t.seconds(1.5);  // the sparkles are gone
    auto drawnAfter = eng::sdl::renderHeadless(t.e());
    ASSERT_TRUE(drawnAfter) << drawnAfter.error();
    SDL_Surface* after = *drawnAfter;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same(at(after, t.e(), face[i][0], face[i][1]), faceBefore[i])) << i;
    EXPECT_FALSE(same(at(after, t.e(), skirt[0], skirt[1]), skirtBefore)) << "a bite on the skirt takes cake";
    EXPECT_FALSE(pale(at(after, t.e(), foot[0], foot[1]))) << "the plate under the cake shows through the bite";
    eng::sdl::releaseHeadless();
}

}  // namespace
