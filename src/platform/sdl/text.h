// Internal to the SDL backends: text drawn from one TrueType font by the game itself. A general text library
// brings a shaping engine and its own dependencies into every process (over a megabyte resident); the game's labels
// are short lines of plain text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/result.h"

struct SDL_Surface;
struct stbtt_fontinfo;

namespace eng::sdl {

class Font {
public:
    // The file is mapped, not read: only the parts of it that glyphs are drawn from become resident.
    static Result<std::unique_ptr<Font>> open(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // One line of UTF-8 text with its em `px` pixels high, in the colour given (its alpha the glyphs' coverage),
    // as a 32-bit ARGB surface as tall as the font's ascent to descent. Null for empty text.
    SDL_Surface* render(const std::string& utf8, int px, unsigned char r, unsigned char g, unsigned char b) const;
    // Whether the font has a glyph for every character of the text (a missing one draws as an empty box).
    bool covers(const std::string& utf8) const;

private:
    Font() = default;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<stbtt_fontinfo> info_;
};

}  // namespace eng::sdl
