// Text textures cached per string and size, and the overlays' canvas: rectangles, circles and text in screen pixels.
#include "platform/sdl/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/frame_item.h"

namespace fs = std::filesystem;

namespace eng::sdl {

// Draws overlay shapes and text on an SDL renderer, turning each string into a white texture once
// per pixel height. SdlCanvas::text asks the cache for a texture and tints it through colour and
// alpha mod, so one texture serves text of every colour. The font is opened on the first request
// the cache cannot answer, so lookForFontIn has no effect after that. The cache owns its textures
// and trim destroys them together, so a pointer from get must not be kept across a trim that
// returns true.
TextCache::~TextCache() {
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.t);
}

std::string TextCache::fontPath(const std::vector<fs::path>& assetRoots) {
    // The font travels with the game's art: nothing of the system is guessed at.
    for (const fs::path& root : assetRoots) {
        std::error_code ec;
        if (fs::path p = root / "fonts" / kFontFile; fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

void TextCache::lookForFontIn(const std::vector<fs::path>& assetRoots) {
    if (!fontTried_ && fontRoots_.empty()) fontRoots_ = assetRoots;
}

SDL_Texture* TextCache::get(const std::string& s, int px, int& w, int& h) {
    if (s.empty() || px <= 0) return nullptr;
    // Clamped before the key is made, so requests for 1500 and 1000 pixels share one entry.
    px = std::min(px, 1000);
    auto key = std::make_pair(s, px);
    if (auto it = textures_.find(key); it != textures_.end()) {
        w = it->second.w;
        h = it->second.h;
        return it->second.t;
    }
    if (!fontTried_) {
        // Set before the attempt, so a missing or unreadable font is logged once and later calls
        // return null without searching again.
        fontTried_ = true;
        std::string path = fontPath(fontRoots_);
        if (path.empty()) {
            Log::error(std::string("no font for text (fonts/") + kFontFile + " in the game's assets)");
        } else if (auto opened = Font::open(path)) {
            font_ = std::move(*opened);
        } else {
            Log::error("cannot open font " + path + ": " + opened.error());
        }
    }
    if (!font_) return nullptr;
    SDL_Surface* surf = font_->render(s, px, 255, 255, 255);
    if (!surf) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, surf);
    w = surf->w;
    h = surf->h;
    // Freed before the texture is checked, so the failing path does not leak it. A failed texture
    // is not cached either: the next call tries again.
    SDL_FreeSurface(surf);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    textures_[key] = Tex{t, w, h};
    return t;
}

bool TextCache::trim() {
    if (textures_.size() <= 256) return false;  // labels change rarely; a runaway counter must not grow without end
    for (auto& [k, v] : textures_) SDL_DestroyTexture(v.t);
    textures_.clear();
    return true;
}

void SdlCanvas::setColor(Color c) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

void SdlCanvas::fillRect(float x, float y, float w, float h, Color c) {
    setColor(c);
    SDL_FRect rc{x, y, w, h};
    SDL_RenderFillRectF(r_, &rc);
}

void SdlCanvas::strokeRect(float x, float y, float w, float h, float t, Color c) {
    setColor(c);
    // The side bars fit between the top and bottom ones, so a translucent colour is not blended
    // twice at the corners. With h = 50 and t = 2 they start at y + 2 and are 46 tall.
    SDL_FRect rs[4] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y + t, t, h - 2 * t}, {x + w - t, y + t, t, h - 2 * t}};
    SDL_RenderFillRectsF(r_, rs, 4);
}

void SdlCanvas::fillCircle(float cx, float cy, float r, Color c) {
    if (r <= 0) return;
    setColor(c);
    std::vector<SDL_FRect> spans;
    int top = int(std::floor(cy - r)), bottom = int(std::ceil(cy + r));
    for (int y = top; y < bottom; ++y) {
        // Each row is measured at its middle. With cy = 10 and r = 2, row 8 has dy = -1.5, so half
        // is sqrt(4 - 2.25), about 1.32, and the span is about 2.65 wide.
        float dy = float(y) + 0.5f - cy;
        float half = r * r - dy * dy;
        if (half <= 0) continue;
        half = std::sqrt(half);
        spans.push_back({cx - half, float(y), 2 * half, 1});
    }
    if (!spans.empty()) SDL_RenderFillRectsF(r_, spans.data(), int(spans.size()));
}

void SdlCanvas::text(const std::string& s, float cx, float cy, float px, Color c) {
    int w = 0, h = 0;
    SDL_Texture* t = text_.get(s, int(std::lround(px)), w, h);
    if (!t) return;
    SDL_SetTextureColorMod(t, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t, byte(c.a));
    SDL_FRect d{cx - float(w) / 2, cy - float(h) / 2, float(w), float(h)};
    SDL_RenderCopyF(r_, t, nullptr, &d);
}

}  // namespace eng::sdl
