// The frame renderer's drawing side: a sprite onto the screen (on the software renderer through a cache of
// transformed copies), backdrops continued to the screen's edge, and masked groups on the GPU or the CPU.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/frame_item.h"
#include "platform/sdl/transform.h"

namespace eng::sdl {

bool FrameRenderer::supportsGpuMasks(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0) return false;
    if (!(info.flags & SDL_RENDERER_TARGETTEXTURE) || std::string(info.name) == "software") return false;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    if (!t) return false;
    bool ok = SDL_SetTextureBlendMode(t, eraseMode()) == 0 && SDL_SetTextureBlendMode(t, premultipliedOver()) == 0;
    SDL_DestroyTexture(t);
    return ok;
}

SDL_Texture* FrameRenderer::transformed(const Item& it, int angleStep, int& w, int& h) {
    int dw = int(std::lround(it.w)), dh = int(std::lround(it.h));
    int angle = int(std::lround(double(it.angle) * 4 / angleStep)) * angleStep % 1440;  // quarter degrees
    if (angle < 0) angle += 1440;
    int flips = (it.flipX ? 1 : 0) | (it.flipY ? 2 : 0);
    if (dw <= 0 || dh <= 0) return nullptr;
    std::uint8_t tint[4] = {byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
    if (it.particle) tint[3] = std::uint8_t(std::min(255, (tint[3] + 4) / 8 * 8));  // fading: a few steps suffice
    std::uint32_t tintKey = std::uint32_t(tint[0]) << 24 | std::uint32_t(tint[1]) << 16 | std::uint32_t(tint[2]) << 8 | tint[3];
    auto key = std::make_tuple(it.texture, dw, dh, angle, flips, tintKey);
    if (auto f = transformed_.find(key); f != transformed_.end()) {
        f->second.used = drawCount_;
        w = f->second.w;
        h = f->second.h;
        return f->second.texture;
    }
    SDL_Surface* s = transformSurface(it.surface, dw, dh, float(angle) / 4, it.flipX, it.flipY, tint);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    transformed_[key] = Transformed{t, w, h, drawCount_};
    transformedOrder_.push_back(key);
    transformedPixels_ += std::size_t(w) * std::size_t(h);
    return t;
}

void FrameRenderer::trimTransformed() {
    // Sprites that stand still reuse their copy every frame; a tweened one makes a new copy each frame. Past the
    // budget, copies not drawn in the last frame go, oldest first, a few each frame: letting thousands go at
    // once made single frames of 130-220 ms.
    constexpr std::size_t kMaxPixels = 3u << 20, kLookedAtPerFrame = 256;
    for (std::size_t n = 0; n < kLookedAtPerFrame && transformedPixels_ > kMaxPixels && !transformedOrder_.empty(); ++n) {
        auto key = transformedOrder_.front();
        transformedOrder_.pop_front();
        auto it = transformed_.find(key);
        if (it == transformed_.end()) continue;
        if (it->second.used + 1 >= drawCount_) {
            transformedOrder_.push_back(key);  // still in use: look again later
            continue;
        }
        transformedPixels_ -= std::size_t(it->second.w) * std::size_t(it->second.h);
        SDL_DestroyTexture(it->second.texture);
        transformed_.erase(it);
    }
}

void FrameRenderer::dropTransformed() {
    for (auto& [k, t] : transformed_) SDL_DestroyTexture(t.texture);
    transformed_.clear();
    transformedOrder_.clear();
    transformedPixels_ = 0;
}

void FrameRenderer::drawItem(const Item& it, SDL_Texture* tex, const SDL_Rect* screen) {
    Uint8 alpha = byte(it.color.a);
    if (it.surface) {
        // Software renderer: unscaled, unturned frames blit as they are; others through a transformed copy.
        int dw = int(std::lround(it.w)), dh = int(std::lround(it.h));
        int w = it.surface->w, h = it.surface->h;
        bool white = it.color.r >= 1 && it.color.g >= 1 && it.color.b >= 1 && alpha == 255;
        bool upright = it.angle == 0 && !it.flipX && !it.flipY && white;
        // a pixel more or less than the frame's own size (rounding) is not worth a scaled copy
        bool plain = std::abs(dw - w) <= 1 && std::abs(dh - h) <= 1 && upright;
        // Old art while its new size is being made: the renderer's own scaling is quick enough for a few frames.
        bool stretched = it.stale && upright && !plain;
        if (stretched) w = dw, h = dh;
        // particles turn and shrink every frame: coarser steps let their copies be reused
        SDL_Texture* t = plain || stretched ? tex : transformed(it, it.particle ? 20 : 1, w, h);
        if (t) {
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
            if (t == tex && tex == it.texture) {
                SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
                SDL_GetTextureBlendMode(t, &mode);
                if (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_NONE)
                    SDL_SetTextureBlendMode(t, it.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            }
            SDL_Rect d{int(std::lround(it.cx - float(w) / 2)), int(std::lround(it.cy - float(h) / 2)), w, h};
            SDL_RenderCopy(r_, t, nullptr, &d);
            if (screen) {
                // from the art itself: a scaled copy's edges fade out
                SDL_SetTextureColorMod(tex, byte(it.color.r), byte(it.color.g), byte(it.color.b));
                SDL_SetTextureAlphaMod(tex, alpha);
                extendEdges(tex, {float(d.x), float(d.y), float(d.w), float(d.h)}, *screen);
            }
            return;
        }
    }
    SDL_SetTextureColorMod(tex, byte(it.color.r), byte(it.color.g), byte(it.color.b));
    SDL_SetTextureAlphaMod(tex, alpha);
    if (tex == it.texture) {
        // Opaque art at full alpha needs no blending (a mask pass sets modes of its own: left alone).
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(tex, &mode);
        if (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_NONE)
            SDL_SetTextureBlendMode(tex, it.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    SDL_FRect d{it.cx - it.w / 2, it.cy - it.h / 2, it.w, it.h};
    int tw = 0, th = 0;
    if (it.angle == 0 && SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) == 0 && std::lround(it.w) == tw &&
        std::lround(it.h) == th) {
        // Drawn at its own size: on whole pixels, as the software renderer does, not filtered half a pixel off.
        d = SDL_FRect{float(std::lround(it.cx - float(tw) / 2)), float(std::lround(it.cy - float(th) / 2)), float(tw),
                      float(th)};
    }
    int flip = (it.flipX ? SDL_FLIP_HORIZONTAL : 0) | (it.flipY ? SDL_FLIP_VERTICAL : 0);
    if (it.angle == 0 && flip == 0) {
        SDL_RenderCopyF(r_, tex, nullptr, &d);
        if (screen) extendEdges(tex, d, *screen);
    } else {
        SDL_RenderCopyExF(r_, tex, nullptr, &d, double(it.angle), nullptr, SDL_RendererFlip(flip));
    }
}

void FrameRenderer::extendEdges(SDL_Texture* t, SDL_FRect d, const SDL_Rect& screen) {
    // A room goes on past its picture: the wall above, the floor below. A row (or column) at each edge is
    // stretched to the screen's edge, so a taller or wider screen costs no bigger picture.
    int tw = 0, th = 0;
    if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
    const float sx0 = float(screen.x), sy0 = float(screen.y), sx1 = sx0 + float(screen.w), sy1 = sy0 + float(screen.h);
    const float above = d.y - sy0, below = sy1 - (d.y + d.h), left = d.x - sx0, right = sx1 - (d.x + d.w);
    if (above <= 0 && below <= 0 && left <= 0 && right <= 0) return;
    // The outermost pixels are only partly covered when the picture's size is not a whole number of pixels: the
    // rows and columns one in are stretched instead, over the outermost ones too.
    const int in = tw > 2 && th > 2 ? 1 : 0;
    struct Span { int src, srcLen; float at, len; };
    const float k = float(in);
    const Span cols[] = {{in, 1, sx0, left + k}, {0, tw, d.x, d.w}, {tw - 1 - in, 1, d.x + d.w - k, right + k}};
    const Span rows[] = {{in, 1, sy0, above + k}, {0, th, d.y, d.h}, {th - 1 - in, 1, d.y + d.h - k, below + k}};
    const bool colShort[] = {left > 0, true, right > 0}, rowShort[] = {above > 0, true, below > 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (r == 1 && c == 1) continue;  // the picture itself
            if (!rowShort[r] || !colShort[c]) continue;
            const SDL_Rect src{cols[c].src, rows[r].src, cols[c].srcLen, rows[r].srcLen};
            const SDL_FRect dst{cols[c].at, rows[r].at, cols[c].len, rows[r].len};
            SDL_RenderCopyF(r_, t, &src, &dst);
        }
}

bool FrameRenderer::ensureTargets(int w, int h) {
    if (groupTarget_ && targetW_ == w && targetH_ == h) return true;
    if (masks_ == MaskPath::gpu) {
        if (groupTarget_ && targetW_ >= w && targetH_ >= h) return true;
        w = std::max(w, targetW_);  // one picture that fits every run seen so far
        h = std::max(h, targetH_);
    }
    dropTargets();
    targetW_ = w;
    targetH_ = h;
    stampsValid_ = false;
    groupTarget_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (masks_ == MaskPath::cpu) {
        maskTarget_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        stream_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    }
    bool ok = groupTarget_ && (masks_ == MaskPath::gpu || (maskTarget_ && stream_));
    if (!ok) {
        static bool told = false;
        if (!told) Log::error(std::string("masks cannot be drawn: ") + SDL_GetError());
        told = true;
        return false;
    }
    if (masks_ == MaskPath::gpu) {
        SDL_SetTextureBlendMode(groupTarget_, premultipliedOver());
    } else {
        SDL_SetTextureBlendMode(stream_, SDL_BLENDMODE_BLEND);
    }
    return true;
}

void FrameRenderer::backTo(SDL_Texture* target) {
    // A texture target starts unclipped: the screen's picture gets paint()'s clip back.
    SDL_SetRenderTarget(r_, target);
    SDL_RenderSetClipRect(r_, clipNow_ ? &*clipNow_ : nullptr);
}

void FrameRenderer::drawGroupRun(std::size_t begin, std::size_t end, const std::string& group) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r_, &ow, &oh);
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    // The run's screen bounds: only these pixels need the mask pass.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (std::size_t i = begin; i < end; ++i) {
        const Item& it = items_[i];
        const float r = 0.5f * std::sqrt(it.w * it.w + it.h * it.h);
        const float rx = it.angle == 0 ? it.w / 2 : r, ry = it.angle == 0 ? it.h / 2 : r;
        x0 = std::min(x0, it.cx - rx); y0 = std::min(y0, it.cy - ry);
        x1 = std::max(x1, it.cx + rx); y1 = std::max(y1, it.cy + ry);
    }
    SDL_Rect box{std::max(0, int(std::floor(x0)) - 1), std::max(0, int(std::floor(y0)) - 1), 0, 0};
    box.w = std::min(ow, int(std::ceil(x1)) + 2) - box.x;
    box.h = std::min(oh, int(std::ceil(y1)) + 2) - box.y;
    if (box.w <= 0 || box.h <= 0) return;
    // The GPU path's group picture is only as large as the run (a masked sprite, not the screen), its top left at
    // the box's: a GL driver keeps the pixels of the last picture drawn into even once it is destroyed.
    const bool gpu = masks_ == MaskPath::gpu;
    auto roundUp = [](int v) { return (v + 63) / 64 * 64; };
    if (!(gpu ? ensureTargets(roundUp(box.w), roundUp(box.h)) : ensureTargets(ow, oh))) {
        for (std::size_t i = begin; i < end; ++i) drawItem(items_[i], items_[i].texture);
        return;
    }
    const SDL_Rect inTarget = gpu ? SDL_Rect{0, 0, box.w, box.h} : box;
    auto drawInTarget = [&](const Item& it) {
        if (!gpu) return drawItem(it, it.texture);
        Item moved = it;
        moved.cx -= float(box.x);
        moved.cy -= float(box.y);
        drawItem(moved, moved.texture);
    };
    auto clearBox = [&] {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
        SDL_RenderFillRect(r_, &inTarget);
    };
    const auto& masks = maskItems_[group];
    auto stampOf = [](const Item& m) {
        return Stamp{m.texture, m.cx, m.cy, m.w, m.h, m.angle, m.color.a, m.flipX, m.flipY, m.color.r, m.color.g, m.color.b};
    };
    if (masks_ == MaskPath::gpu) {
        // The group's picture is kept from frame to frame and drawn again only when a sprite or mask of it moved
        // or changed: drawing into a picture of its own stops a GPU mid-frame (a software GL above all), and a
        // masked group mostly stands still.
        std::vector<Stamp> now;
        now.reserve(end - begin + masks.size());
        for (std::size_t i = begin; i < end; ++i) now.push_back(stampOf(items_[i]));
        for (const Item& m : masks) now.push_back(stampOf(m));
        const bool same = stampsValid_ && stampedGroup_ == group && stampedBox_.x == box.x && stampedBox_.y == box.y &&
                          stampedBox_.w == box.w && stampedBox_.h == box.h && now == stamped_;
        if (same) {
            SDL_RenderCopy(r_, groupTarget_, &inTarget, &box);
            return;
        }
        stamped_ = std::move(now);
        stampedGroup_ = group;
        stampedBox_ = box;
        stampsValid_ = true;
    }
    SDL_SetRenderTarget(r_, groupTarget_);
    clearBox();
    for (std::size_t i = begin; i < end; ++i) drawInTarget(items_[i]);
    if (gpu) {
        for (const Item& m : masks) {
            SDL_SetTextureBlendMode(m.texture, eraseMode());
            drawInTarget(m);
            SDL_SetTextureBlendMode(m.texture, SDL_BLENDMODE_BLEND);
        }
        backTo(previous);
        SDL_RenderCopy(r_, groupTarget_, &inTarget, &box);
        return;
    }
    // Software renderer: no custom blend modes, so the erase is done here on the CPU, then the run is drawn with
    // straight alpha like any sprite.
    std::size_t n = std::size_t(box.w) * std::size_t(box.h);
    groupPixels_.resize(n);
    maskPixels_.resize(n);
    SDL_RenderReadPixels(r_, &box, SDL_PIXELFORMAT_ARGB8888, groupPixels_.data(), box.w * 4);
    SDL_SetRenderTarget(r_, maskTarget_);
    // The mask picture covers the whole screen, so the run's box may change without a redraw; new masks are
    // stamped on top while every earlier one is as it was.
    std::vector<Stamp> now;
    now.reserve(masks.size());
    for (const Item& m : masks) now.push_back(stampOf(m));
    std::size_t from = 0;
    if (stampsValid_ && stampedGroup_ == group && now.size() >= stamped_.size() &&
        std::equal(stamped_.begin(), stamped_.end(), now.begin())) {
        from = stamped_.size();
    } else {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
        SDL_RenderClear(r_);
    }
    for (std::size_t i = from; i < masks.size(); ++i) drawItem(masks[i], masks[i].texture);
    maskStamps_ += masks.size() - from;
    stamped_ = std::move(now);
    stampedGroup_ = group;
    stampsValid_ = true;
    SDL_RenderReadPixels(r_, &box, SDL_PIXELFORMAT_ARGB8888, maskPixels_.data(), box.w * 4);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t p = groupPixels_[i];
        std::uint32_t a = p >> 24;
        std::uint32_t keep = 255 - (maskPixels_[i] >> 24);
        if (a == 0 || (a == 255 && keep == 255)) continue;  // untouched: nothing to undo
        std::uint32_t na = (a * keep + 127) / 255;
        if (na == 0) { groupPixels_[i] = 0; continue; }
        // the target holds premultiplied colour; the stream texture wants straight colour
        std::uint32_t r = std::min<std::uint32_t>(255, (((p >> 16) & 255) * 255 + a / 2) / a);
        std::uint32_t g = std::min<std::uint32_t>(255, (((p >> 8) & 255) * 255 + a / 2) / a);
        std::uint32_t b = std::min<std::uint32_t>(255, ((p & 255) * 255 + a / 2) / a);
        groupPixels_[i] = (na << 24) | (r << 16) | (g << 8) | b;
    }
    SDL_UpdateTexture(stream_, &box, groupPixels_.data(), box.w * 4);
    backTo(previous);
    SDL_RenderCopy(r_, stream_, &box, &box);
}

void FrameRenderer::chooseFiltering() {
    // Art drawn pixel for pixel needs no filtering: nearest sampling is the same picture for a good deal less
    // work per pixel (on a software GL above all). A texture drawn at another size anywhere in the frame is
    // filtered everywhere: its mode is the texture's, not the draw's.
    std::map<SDL_Texture*, bool> exact;
    auto note = [&](const Item& it) {
        auto [pos, fresh] = exact.emplace(it.texture, it.exact);
        if (!fresh) pos->second = pos->second && it.exact;
    };
    for (const Item& it : items_) note(it);
    for (auto& [g, masks] : maskItems_)
        for (const Item& m : masks) note(m);
    for (auto& [t, pixelForPixel] : exact) {
        SDL_ScaleMode want = pixelForPixel ? SDL_ScaleModeNearest : SDL_ScaleModeLinear, now = SDL_ScaleModeLinear;
        if (SDL_GetTextureScaleMode(t, &now) == 0 && now != want) SDL_SetTextureScaleMode(t, want);
    }
}

}  // namespace eng::sdl
