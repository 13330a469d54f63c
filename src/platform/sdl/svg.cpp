// SVG and PNG art made into surfaces: read through the one safe reader, cut to the part that shows, rasterised.
#include "platform/sdl/svg.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <sstream>

#include "platform/services/files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::sdl {

namespace {

// A photo shown as a sprite frame: decoded and scaled to the size asked for.
Result<SDL_Surface*> loadPng(const std::string& path, int w, int h) {
    auto bytes = readFileSafely(path, readLimit::art);
    if (!bytes) return fail(bytes.error());
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!raw) return fail(std::string("not a readable PNG: ") + IMG_GetError());
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return fail(SDL_GetError());
    if (w <= 0 || h <= 0 || (s->w == w && s->h == h)) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out && SDL_SoftStretchLinear(s, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    SDL_FreeSurface(s);
    if (!out) return fail(SDL_GetError());
    return out;
}

}  // namespace

// The rasteriser's own layout, or ARGB8888 for the software renderer.
Result<SDL_Surface*> inLayout(SDL_Surface* s, bool argb) {
    if (!argb || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!out) return fail(SDL_GetError());
    return out;
}

namespace {

// The file's root element made to show only `crop` (pixels of the whole picture at w x h): its view box narrowed
// to that part, its size that part's. Empty when the root's size is not plain numbers.
std::string croppedSvg(const std::string& text, int w, int h, const SDL_Rect& crop) {
    std::size_t open = text.find("<svg");
    std::size_t close = open == std::string::npos ? open : text.find('>', open);
    if (close == std::string::npos) return {};
    std::string tag = text.substr(open, close - open);
    auto attr = [&](const char* name) -> std::optional<std::string> {
        std::smatch m;
        if (!std::regex_search(tag, m, std::regex(std::string("\\s") + name + "\\s*=\\s*[\"']([^\"']*)[\"']"))) return std::nullopt;
        return m[1].str();
    };
    auto number = [](const std::string& v, float& out) {
        char* end = nullptr;
        out = std::strtof(v.c_str(), &end);
        std::string rest = end ? std::string(end) : std::string();
        return end != v.c_str() && (rest.empty() || rest == "px") && out > 0;
    };
    float sw = 0, sh = 0, vb[4] = {0, 0, 0, 0};
    auto width = attr("width"), height = attr("height"), box = attr("viewBox");
    if (!width || !height || !number(*width, sw) || !number(*height, sh)) return {};
    if (box) {
        std::string b = *box;
        std::replace(b.begin(), b.end(), ',', ' ');
        std::istringstream in(b);
        if (!(in >> vb[0] >> vb[1] >> vb[2] >> vb[3]) || vb[2] <= 0 || vb[3] <= 0) return {};
    } else {
        vb[2] = sw;
        vb[3] = sh;
    }
    const float kx = vb[2] / float(w), ky = vb[3] / float(h);
    tag = std::regex_replace(tag, std::regex("\\s(width|height|viewBox|preserveAspectRatio)\\s*=\\s*(\"[^\"]*\"|'[^']*')"), "");
    char extra[256];
    std::snprintf(extra, sizeof extra, " width=\"%d\" height=\"%d\" viewBox=\"%.6g %.6g %.6g %.6g\" preserveAspectRatio=\"none\"",
                  crop.w, crop.h, vb[0] + float(crop.x) * kx, vb[1] + float(crop.y) * ky, float(crop.w) * kx,
                  float(crop.h) * ky);
    return text.substr(0, open) + tag + extra + text.substr(close);
}

// From the file's text, read whole through the one safe reader: a folder, a device or a pipe in its place is
// refused with the reason, never handed to the rasteriser.
SDL_Surface* svgFromText(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = (w > 0 && h > 0) ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    return s;
}

// The rasteriser's reason, when it gives one.
Failure notRasterised() {
    std::string why = IMG_GetError();
    return fail(why.empty() ? "not a readable SVG" : why);
}

Result<SDL_Surface*> loadSvg(const std::string& path, int w, int h, const SDL_Rect* crop) {
    auto read = readFileSafely(path, readLimit::art);
    if (!read) return fail(read.error());
    const std::string& text = *read;
    if (!crop) {
        if (SDL_Surface* s = svgFromText(text, w, h)) return s;
        return notRasterised();
    }
    std::string part = croppedSvg(text, w, h, *crop);
    if (!part.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(part.data(), int(part.size()));
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, crop->w, crop->h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (s && s->w == crop->w && s->h == crop->h) return s;
        if (s) SDL_FreeSurface(s);
    }
    // A root this cannot narrow: the whole picture, then the part cut out of it.
    SDL_Surface* whole = svgFromText(text, w, h);
    if (!whole) return notRasterised();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, crop->w, crop->h, 32, whole->format->format);
    if (out) {
        SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
        SDL_Rect from = *crop;
        SDL_BlitSurface(whole, &from, out, nullptr);
    }
    SDL_FreeSurface(whole);
    if (!out) return notRasterised();
    return out;
}

}  // namespace

Result<SDL_Surface*> rasteriseSvg(const std::string& path, int w, int h, bool argb, const SDL_Rect* crop) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return loadPng(path, w, h);
    auto s = loadSvg(path, w, h, crop);
    if (!s) return s;
    if ((*s)->w <= 0 || (*s)->h <= 0) {
        SDL_FreeSurface(*s);
        return fail("empty image");
    }
    return inLayout(*s, argb);
}

bool makeOpaque(SDL_Surface* s) {
    if (!s || s->w <= 0 || s->h <= 0) return false;
    auto row = [s](int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch)); };
    const int w = s->w, h = s->h;
    bool partColumn = false, partRow = false;
    for (int y = 0; y < h; ++y) {
        const Uint32* r = row(y);
        for (int x = 0; x < w; ++x) {
            Uint32 a = r[x] >> 24;
            if (a == 255) continue;
            if (a == 0) return false;
            if (x == w - 1 && w > 1) partColumn = true;
            else if (y == h - 1 && h > 1) partRow = true;
            else return false;
        }
    }
    if (partColumn)
        for (int y = 0; y < h; ++y) row(y)[w - 1] |= 0xff000000u;
    if (partRow)
        for (int x = 0; x < w; ++x) row(h - 1)[x] |= 0xff000000u;
    return true;
}

#ifdef __EMSCRIPTEN__
// This rasteriser's picture of an SVG file at W x H: straight RGBA rows (the caller frees them), or null. The
// browser test holds the page's renderer to it.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* eng_rasterise(const char* path, int w, int h) {
    SDL_Surface* s = rasteriseSvg(path, w, h, false).valueOr(nullptr);
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    auto* out = rgba ? static_cast<unsigned char*>(std::calloc(std::size_t(w) * std::size_t(h), 4)) : nullptr;
    if (out)
        for (int y = 0; y < std::min(h, rgba->h); ++y)
            std::memcpy(out + std::size_t(y) * std::size_t(w) * 4,
                        static_cast<const unsigned char*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch),
                        std::size_t(std::min(w, rgba->w)) * 4);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return out;
}
#endif

}  // namespace eng::sdl
