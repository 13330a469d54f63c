// Internal to the SDL backends: the game's pictures as PNG (screenshots, photos and their thumbnails, sheets).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng::sdl {

std::optional<std::vector<std::uint8_t>> encodePng(SDL_Surface* s, std::string& error);
bool writePng(SDL_Surface* s, const std::filesystem::path& png, std::string& error);

}  // namespace eng::sdl
