// Labels from outside (a translation, a photo's name) may hold broken UTF-8: each byte that is not part of a
// whole character is drawn as the replacement character, and nothing after it is lost.
#include "platform/sdl/text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/sdl/render.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<Uint32> pixels;
    bool operator==(const Picture&) const = default;
};

Picture draw(const eng::sdl::Font& f, const std::string& text) {
    Picture p;
    SDL_Surface* s = f.render(text, 24, 0, 0, 0);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        p.pixels.insert(p.pixels.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return p;
}

}  // namespace

TEST(Text, BrokenUtf8IsDrawnAsReplacementCharactersAndNothingIsSkipped) {
    const std::string path = eng::sdl::TextCache::fontPath({DOLLCAKE_TEST_FONT_ROOT});
    ASSERT_FALSE(path.empty()) << "the game's font, which the build links in";
    auto opened = eng::sdl::Font::open(path);
    ASSERT_TRUE(opened) << opened.error();
    auto font = std::move(*opened);
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case { const char* what; std::string broken, same; };
    const Case cases[] = {
        {"a sequence cut short by a plain letter", "a\xE2\x82" "b", "a" + r + r + "b"},
        {"a lone continuation byte", "a\x80" "b", "a" + r + "b"},
        {"a byte no character starts with", "a\xFF" "b", "a" + r + "b"},
        {"a sequence cut short at the end", "ab\xF0\x9F", "ab" + r + r},
        {"a lead byte before another lead byte", "a\xC3\xC3\xA9", "a" + r + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        const Picture got = draw(*font, c.broken), want = draw(*font, c.same);
        EXPECT_GT(got.w, 0) << c.what;
        EXPECT_TRUE(got == want) << c.what << ": " << got.w << " wide, against " << want.w;
    }
    // Whole characters are not replaced.
    EXPECT_FALSE(draw(*font, "caf\xC3\xA9") == draw(*font, "caf" + r)) << "a whole two-byte character is its own";
}
