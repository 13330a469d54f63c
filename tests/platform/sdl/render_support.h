// A fixture scene drawn by the software renderer, and its pixels read back in world coordinates.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "game/config.h"
#include "platform/engine/engine.h"
#include "platform/sdl/render.h"
#include "support/engine_fixture.h"

namespace rendertest {

inline std::filesystem::path fixtureArt() { return std::filesystem::path(DOLLCAKE_TESTS_DIR) / "fixtures" / "render"; }
// An asset root holding only the game's font (fonts/DejaVuSans.ttf), made by the build.
inline std::filesystem::path fontOnlyArt() { return std::filesystem::path(DOLLCAKE_TEST_FONT_ROOT); }

struct Px {
    int r = 0, g = 0, b = 0;
    friend std::ostream& operator<<(std::ostream& o, Px p) { return o << "(" << p.r << "," << p.g << "," << p.b << ")"; }
};

inline bool near(Px p, Px q, int tol = 6) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
}

inline const Px kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0},
    kGrey{128, 128, 128}, kWhite{255, 255, 255};

inline Px pixel(SDL_Surface* s, int x, int y) {
    // A missing surface or a point off the picture gives -1 in every channel instead of a read
    // outside the pixels.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {-1, -1, -1};
    auto* row = static_cast<const Uint8*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
    // Reads the pixel as one 32-bit value, so the surface must have four bytes per pixel.
    Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

// One scene "Main" with the given objects, on the fixture art, drawn at the given screen size.
class Scene {
public:
    explicit Scene(const std::string& objects, const std::string& background = "[0, 0, 0]", int w = 1280, int h = 720)
        : dir_({{"Main", "{\"background\": " + background + ", \"objects\": [" + objects + "]}"}}) {
        eng::EngineConfig cfg = game::engineConfig();
        cfg.sceneDir = dir_.path();
        cfg.assetRoots = {fixtureArt(), fontOnlyArt()};
        cfg.quietLog = true;
        cfg.screenWidth = w;
        cfg.screenHeight = h;
        eng::Log::clear();
        engine_ = std::make_unique<eng::Engine>(cfg);
        opened_ = engine_->loadSceneNow("Main");
    }
    ~Scene() { eng::sdl::releaseHeadless(); }
    bool opened() const { return opened_; }
    eng::Engine& e() { return *engine_; }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->frame(eng::toFlicks(1.0 / 60));
    }
    SDL_Surface* draw() {
        auto drawn = eng::sdl::renderHeadless(*engine_);
        EXPECT_TRUE(drawn) << drawn.error();
        SDL_Surface* s = drawn ? *drawn : nullptr;
        last_ = s;
        return s;
    }
    // Colour at a world point in the last drawing.
    Px at(float x, float y) const {
        eng::Vec2 p = engine_->camera().worldToScreen({x, y, 0});
        return pixel(last_, int(std::floor(p.x)), int(std::floor(p.y)));
    }

private:
    // Declared before the engine, so the folder is made first and removed last.
    testsupport::SceneFolder dir_;
    std::unique_ptr<eng::Engine> engine_;
    bool opened_ = false;
    SDL_Surface* last_ = nullptr;
};

// A sprite object in scene-data form.
inline std::string sprite(const std::string& name, const std::string& frame, const std::string& extra = "",
                          const std::string& spriteExtra = "") {
    // Both extras are bare JSON members without a leading comma: extra joins the object and
    // spriteExtra the sprite. An extra of "scale": [2, 2] therefore lands beside "name", and a
    // spriteExtra of "order": 2 beside "frame".
    return "{\"name\": \"" + name + "\"" + (extra.empty() ? "" : ", " + extra) +
           ", \"sprite\": {\"collection\": \"shapes\", \"frame\": \"" + frame + "\"" +
           (spriteExtra.empty() ? "" : ", " + spriteExtra) + "}}";
}

}  // namespace rendertest
