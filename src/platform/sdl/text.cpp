// The game's own text drawing: one TrueType font mapped from its file, lines of UTF-8 drawn into surfaces.
#include "platform/sdl/text.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <vector>

#include <stb/stb_truetype.h>

#include "platform/services/files.h"

namespace eng::sdl {

namespace {

// The code points of UTF-8 text; a broken sequence reads as U+FFFD, so no byte is ever skipped unseen.
std::vector<int> codepoints(const std::string& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 110xxxxx starts two bytes, 1110xxxx three,
        // 11110xxx four. A stray continuation byte fits none of them and gets 0, which fails
        // below.
        const int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        int cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        // Checked before the loop, so a sequence cut off by the end of the string is never read
        // past it.
        bool ok = len > 0 && i + std::size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            ok = (cc >> 6) == 0x2;
            // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives
            // 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // Only one byte is stepped over after a failure, so a good character right behind a bad
        // lead byte survives: C3 41 reads as U+FFFD, then 'A'.
        i += ok ? std::size_t(len) : 1;
    }
    return out;
}

}  // namespace

Result<std::unique_ptr<Font>> Font::open(const std::string& path) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<Font> f(new Font());
    // Mapped, not read: the pages are the system's file cache, shared, and only the glyphs drawn are touched.
    auto file = ReadableFile::open(path, readLimit::font);
    if (!file) return fail(file.error());
    // mmap refuses a length of zero, so this case gets its own message first.
    if (file->size() == 0) return fail("an empty file, not a font");
    void* map = mmap(nullptr, file->size(), PROT_READ, MAP_PRIVATE, file->fd(), 0);
    if (map == MAP_FAILED) return fail(std::string("cannot read the file: ") + std::strerror(errno));
    // Stored before the font is checked, so that a failure further down still unmaps the file
    // through the destructor.
    f->data_ = static_cast<const unsigned char*>(map);
    f->size_ = file->size();
    // stb_truetype keeps a pointer to the font's bytes instead of copying them: the mapping must
    // last as long as this.
    f->info_ = std::make_unique<stbtt_fontinfo>();
    const int offset = stbtt_GetFontOffsetForIndex(f->data_, 0);
    if (offset < 0 || !stbtt_InitFont(f->info_.get(), f->data_, offset)) return fail("not a TrueType font: " + path);
    return f;
}

// Defined here because the header only declares stbtt_fontinfo, and the unique_ptr needs the whole
// type to delete it.
Font::~Font() {
    if (data_) munmap(const_cast<unsigned char*>(data_), size_);
}

SDL_Surface* Font::render(const std::string& utf8, int px, unsigned char r, unsigned char g, unsigned char b) const {
    const std::vector<int> cps = codepoints(utf8);
    if (cps.empty() || px <= 0) return nullptr;
    const stbtt_fontinfo* info = info_.get();
    // Pixels per font unit: with 2048 units to the em and px 32 it is 1/64, so an advance of 1024
    // moves the pen 16 pixels.
    const float scale = stbtt_ScaleForMappingEmToPixels(info, float(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    // Font units grow upwards and descent is normally negative, hence its sign is turned below.
    // Both parts round up so that no partly covered row is lost.
    const int baseline = int(std::ceil(float(ascent) * scale));
    const int height = std::max(1, baseline + int(std::ceil(float(-descent) * scale)));

    // Pen positions first, so the line's width is known before anything is drawn.
    std::vector<float> pen(cps.size());
    // The pen stays fractional: rounding at each glyph would add up to uneven spacing along the
    // line.
    float x = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(info, cps[i], &advance, &lsb);
        pen[i] = x;
        x += float(advance) * scale;
        if (i + 1 < cps.size()) x += float(stbtt_GetCodepointKernAdvance(info, cps[i], cps[i + 1])) * scale;
    }
    const int width = std::max(1, int(std::ceil(x)));

    std::vector<unsigned char> coverage(std::size_t(width) * std::size_t(height), 0), glyph;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // The pen's fraction goes into the glyph's rasterising and its whole part into `left`: at
        // 10.3 the glyph is drawn shifted by 0.3 and placed from column 10.
        const float shift = pen[i] - std::floor(pen[i]);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(info, cps[i], scale, scale, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // A space has an empty box: it has already moved the pen and has nothing to draw.
        if (gw <= 0 || gh <= 0) continue;
        glyph.assign(std::size_t(gw) * std::size_t(gh), 0);
        stbtt_MakeCodepointBitmapSubpixel(info, glyph.data(), gw, gh, gw, scale, scale, shift, 0, cps[i]);
        // Neighbouring glyphs may touch: the darker coverage of the two wins, never their sum.
        const int left = int(std::floor(pen[i])) + x0, top = baseline + y0;
        for (int gy = 0; gy < gh; ++gy) {
            const int y = top + gy;
            // A glyph may reach outside the line's box, as when the first one leans left of the
            // pen's start. Those pixels are cut off, or they would land outside the buffer.
            if (y < 0 || y >= height) continue;
            for (int gx = 0; gx < gw; ++gx) {
                const int xx = left + gx;
                if (xx < 0 || xx >= width) continue;
                unsigned char& c = coverage[std::size_t(y) * std::size_t(width) + std::size_t(xx)];
                c = std::max(c, glyph[std::size_t(gy) * std::size_t(gw) + std::size_t(gx)]);
            }
        }
    }

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const Uint32 rgb = (Uint32(r) << 16) | (Uint32(g) << 8) | Uint32(b);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
        // The colour is written even where coverage is 0: alpha is straight, and a filtered copy
        // would otherwise pull black into the glyphs' edges.
        for (int xx = 0; xx < width; ++xx)
            row[xx] = (Uint32(coverage[std::size_t(y) * std::size_t(width) + std::size_t(xx)]) << 24) | rgb;
    }
    // The caller owns the surface and frees it.
    return s;
}

bool Font::covers(const std::string& utf8) const {
    // Glyph 0 is the font's missing-glyph box. U+FFFD counts as missing even if the font has it,
    // so broken UTF-8 is never covered; empty text is.
    for (int cp : codepoints(utf8))
        if (cp == 0xFFFD || stbtt_FindGlyphIndex(info_.get(), cp) == 0) return false;
    return true;
}

}  // namespace eng::sdl
