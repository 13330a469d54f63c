// PNG written by the game reads back pixel for pixel: colours in their channels, alpha kept, rows at their pitch.
#include "platform/sdl/png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include "support/temp_dir.h"

namespace {

// Gives null when the bytes don't load or convert; otherwise the caller frees the surface. The 1
// makes the loader close the stream, and SDL_FreeSurface accepts null, so the failure path needs
// no branch. RGBA32 means the bytes lie in memory as R, G, B, A on either endianness.
SDL_Surface* readBack(const std::vector<std::uint8_t>& png) {
    SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
    SDL_Surface* rgba = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(raw);
    return rgba;
}

TEST(Png, PicturesReadBackPixelForPixel) {
    // The first two formats swap the places of red and blue, so an encoder assuming one layout
    // fails on the other; the third carries no alpha.
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888}) {
        // 7 wide: a row of 28 bytes, padded by SDL to a pitch of its own in the formats that pad
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 32, format);
        ASSERT_TRUE(s);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                // Rows get alpha 60, 90 and 120; without an alpha channel the read-back must be
                // opaque.
                const Uint8 a = SDL_ISPIXELFORMAT_ALPHA(format) ? Uint8(60 + 30 * y) : 255;
                // Pitch counts bytes, so the row is found before the cast to pixels. The channels
                // differ: x 2, y 1 gives 70, 180, 18, and the largest, 200, still fits a byte.
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    SDL_MapRGBA(s->format, Uint8(10 + 30 * x), Uint8(200 - 20 * y), Uint8(x * y * 9), a);
            }
        auto png = eng::sdl::encodePng(s);
        ASSERT_TRUE(png) << png.error();
        SDL_Surface* back = readBack(*png);
        ASSERT_TRUE(back) << IMG_GetError();
        ASSERT_EQ(back->w, 7);
        ASSERT_EQ(back->h, 3);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint8 r, g, b, a, r2, g2, b2, a2;
                SDL_GetRGBA(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x], s->format, &r,
                            &g, &b, &a);
                const Uint8* p = static_cast<Uint8*>(back->pixels) + y * back->pitch + x * 4;
                r2 = p[0], g2 = p[1], b2 = p[2], a2 = p[3];
                EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{r2, g2, b2, a2}))
                    << SDL_GetPixelFormatName(format) << " at " << x << "," << y;
            }
        SDL_FreeSurface(back);
        SDL_FreeSurface(s);
    }
}

TEST(Png, AFileThatCannotBeWrittenIsAnError) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    testsupport::TempDir dir("png");
    const auto file = dir / "written.png";
    auto written = eng::sdl::writePng(s, file);
    EXPECT_TRUE(written) << written.error();
    // A PNG signature alone is 8 bytes, so more than that must have been written.
    EXPECT_GT(std::filesystem::file_size(file), 8u);
    std::filesystem::remove(file);
    // No directory can be created under /proc, even by root, so this path fails for every user.
    auto refused = eng::sdl::writePng(s, "/proc/no-such-place/x.png");
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    SDL_FreeSurface(s);
}

}  // namespace
