// Scene One's bowl as the child sees it when the mixer is lifted almost at once: the half-faded ingredients
// lie on batter, never on the bowl's glassy inside (software renderer's pixels).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "behaviours/Drag.h"
#include "platform/sdl/render.h"
#include "scenes/Pouring.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

using testsupport::TestEngine;
using Picture = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Picture shot(TestEngine& t) {
    auto drawn = eng::sdl::renderHeadless(t.e());
    EXPECT_TRUE(drawn) << drawn.error();
    SDL_Surface* s = drawn ? *drawn : nullptr;
    return Picture(s ? SDL_DuplicateSurface(s) : nullptr, &SDL_FreeSurface);
}

SDL_Color pixel(const Picture& s, int x, int y) {
    auto* row = static_cast<const Uint8*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
    SDL_Color c{};
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &c.r, &c.g, &c.b);
    return c;
}

bool differs(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30; }
// The bowl's glass and its inside are sky blue; batter, and everything that goes into it, is warm or white.
bool glassy(SDL_Color c) { return c.b > c.r + 20; }

bool until(TestEngine& t, const std::function<bool()>& done, double seconds) {
    for (int n = 0; n < int(seconds * t.fps()); ++n, t.step())
        if (done()) return true;
    return done();
}

void show(const std::vector<eng::Object*>& layers, bool on) {
    for (auto* o : layers) o->setActive(on);
}

TEST(SceneOneBatterPicture, AnEarlyLiftLeavesTheIngredientsOnBatter) {
    TestEngine t;
    ASSERT_TRUE(t.open("Scene1"));
    for (const char* item : {"Water_Bottle", "milk_Bottle", "Vanilla", "Flour", "cream_B", "plate", "Egg2", "Egg1",
                             "Baking_pow", "sugar", "salt"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(until(t, [&] { return t->find(item) && t->find(item)->get<behaviours::Drag>(); }, 8));
        auto at = t->find(item)->position();
        t.press(at.x, at.y);
        t.moveTo(-1.0f, 0.3f);
        t.release();
    }
    ASSERT_TRUE(until(t, [&] { return t->find("mixer") && t->find("mixer")->get<behaviours::Drag>(); }, 8));
    t.seconds(1.5);
    std::vector<eng::Object*> layers;  // what the mixer fades
    for (auto name : scenes::sceneOnePours().layers)
        if (auto* o = t->find(name)) layers.push_back(o);
    ASSERT_GE(layers.size(), 8u);

    // Where the ingredients lie: the pixels they change in the bowl.
    Picture full = shot(t);
    show(layers, false);
    Picture bare = shot(t);
    show(layers, true);
    ASSERT_TRUE(full && bare);
    std::vector<std::pair<int, int>> contents;
    for (int y = 0; y < full->h; ++y)
        for (int x = 0; x < full->w; ++x)
            if (differs(pixel(full, x, y), pixel(bare, x, y))) contents.emplace_back(x, y);
    ASSERT_GT(contents.size(), 5000u);

    // A few strokes of the mixer, then it is lifted away: the layers stand half faded.
    auto m = t->find("mixer")->position();
    t.press(m.x, m.y);
    for (int i = 0; i <= 10; ++i) t.moveTo(-0.3f + 0.06f * float(i), 1.15f);
    t.moveTo(3.0f, 1.5f);
    t.release();
    t.seconds(1.5);  // the sparkles and bubbles are gone
    auto* flour = t->find("B_flour");
    ASSERT_NE(flour, nullptr);
    ASSERT_GT(flour->sprite()->color.a, 0.2f);
    ASSERT_LT(flour->sprite()->color.a, 0.8f);

    // What shows through them is batter, at every frame the bowl can stop on while they are still there.
    auto* bowl = t->find("Bowl");
    const auto frames = bowl->animator()->clips.at("mix").frames;
    show(layers, false);
    for (const auto& frame : frames) {
        bowl->sprite()->setFrame(frame);
        Picture under = shot(t);
        ASSERT_TRUE(under);
        std::size_t glass = 0;
        for (auto [x, y] : contents)
            if (glassy(pixel(under, x, y))) ++glass;
        EXPECT_LE(glass, contents.size() / 200) << frame << ": the bowl's inside shows under " << glass << " of "
                                                << contents.size() << " pixels of the ingredients";
    }
    eng::sdl::releaseHeadless();
}

}  // namespace
