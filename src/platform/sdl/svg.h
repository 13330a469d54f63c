// Pictures from art files: an SVG (or a PNG photo) made into a surface of the size asked for, or only a part of it.
// Needs SDL; offers rasteriseSvg() and the two touches every made picture gets (its layout, whether it is solid).
#pragma once

#include <SDL.h>

#include <string>

#include "platform/base/result.h"

namespace eng::sdl {

// Rasterises an SVG file to a surface of the given size (0, 0: its own size), ARGB8888 unless `argb` is false
// (then the rasteriser's own 32-bit layout, alpha in the top byte), or why it cannot be read. With `crop`, only that
// part of the picture at w x h. The surface is the caller's to free (SDL_FreeSurface); never null.
Result<SDL_Surface*> rasteriseSvg(const std::string& path, int w, int h, bool argb = true, const SDL_Rect* crop = nullptr);

// The rasteriser's own layout, or ARGB8888 for the software renderer. Takes `s`: what comes back is the caller's
// (the same surface, or its converted copy, `s` freed).
Result<SDL_Surface*> inLayout(SDL_Surface* s, bool argb);

// Whether a picture has no see-through pixel (alpha is the top byte in either layout). A drawing fitted to a
// size that is not a whole number of pixels ends in a column or row only partly covered: a picture solid but for
// that is made solid there, so that a background at any screen size is drawn without blending.
bool makeOpaque(SDL_Surface* s);

}  // namespace eng::sdl
