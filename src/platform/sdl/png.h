// Internal to the SDL backends: the game's pictures as PNG (screenshots, photos and their thumbnails, sheets).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"

struct SDL_Surface;

namespace eng::sdl {

Result<std::vector<std::uint8_t>> encodePng(SDL_Surface* s);
Result<> writePng(SDL_Surface* s, const std::filesystem::path& png);

}  // namespace eng::sdl
