// Reading the headless renderer's picture of a scene: a copy of the frame, and the colour at a world point.
#pragma once

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/render.h"
#include "support/engine_fixture.h"

namespace testsupport {

struct Rgb {
    int r, g, b;
};

using Picture = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The frame as drawn now, kept: the renderer reuses its own surface on the next draw.
inline Picture shot(TestEngine& t) {
    auto drawn = eng::sdl::renderHeadless(t.e());
    EXPECT_TRUE(drawn) << drawn.error();
    SDL_Surface* s = drawn ? *drawn : nullptr;
    return Picture(s ? SDL_DuplicateSurface(s) : nullptr, &SDL_FreeSurface);
}

inline Rgb pixel(const SDL_Surface* s, int x, int y) {
    auto* row = static_cast<const Uint8*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
    Uint8 r, g, b;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b);
    return {r, g, b};
}

inline Rgb at(const SDL_Surface* s, eng::Engine& e, float x, float y) {
    eng::Vec2 p = e.camera().worldToScreen({x, y, 0});
    return pixel(s, int(std::floor(p.x)), int(std::floor(p.y)));
}

}  // namespace testsupport
