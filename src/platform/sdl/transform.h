// The software renderer's transforms: a sprite scaled, turned, mirrored and tinted on the CPU, so that drawing it
// is a plain copy. Needs SDL; offers transformSurface().
#pragma once

#include <SDL.h>

#include <cstdint>

namespace eng::sdl {

// Scales, turns and mirrors a surface (bilinear, premultiplied while filtering) into a new one just large enough
// for the result; the frame's centre lands on the new surface's centre.
// `tint` (straight rgba, 0..255 each) is multiplied in, so drawing the copy needs no colour modulation.
SDL_Surface* transformSurface(SDL_Surface* src, int dw, int dh, float angleDeg, bool flipX, bool flipY,
                              const std::uint8_t tint[4]);

}  // namespace eng::sdl
