// Internal to the frame renderer's files: what one draw of a sprite is (an Item), and the blend modes and colour
// bytes both the placing and the drawing side use. Needs SDL and the engine's colours.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/sdl/render.h"

namespace eng::sdl {

inline Uint8 byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

inline SDL_BlendMode eraseMode() {
    // dst *= 1 - mask alpha, colour and alpha alike (the target holds premultiplied colour)
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

inline SDL_BlendMode premultipliedOver() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

struct FrameRenderer::Item {
    int order = 0;
    float z = 0;
    std::uint64_t serial = 0;
    int sub = 0;
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;      // software renderer: the texture's pixels
    bool opaque = false;
    bool particle = false;
    float cx = 0, cy = 0, w = 0, h = 0;  // screen centre and size, pixels
    float angle = 0;                     // degrees clockwise on screen
    bool flipX = false, flipY = false;
    Color color{};
    const std::string* group = nullptr;
    bool backdrop = false;  // covers the whole design area: may show beyond it
    bool stale = false;     // art made at another scale, drawn scaled until its own is ready
    bool exact = false;     // a sprite drawn upright at its art's own size: pixel for pixel
};

}  // namespace eng::sdl
