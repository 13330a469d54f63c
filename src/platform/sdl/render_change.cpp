// The frame renderer's memory of the last whole frame it drew: a window draws (and presents) again only when the
// next frame would look different, so a game left open costs what its motion needs, not a full screen each vsync.
#include <algorithm>
#include <cmath>

#include "platform/sdl/frame_item.h"

namespace eng::sdl {

namespace {
bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
}  // namespace

// Whether an item would look as it did when last drawn. A move of less than half a pixel, or a colour change of
// less than one step, is not seen: it is compared with the frame last drawn, not the one before, so a slow
// wobble or fade still shows once it has added up to a pixel or a step (and at its own pace, not every vsync).
bool FrameRenderer::looksTheSame(const Item& a, const Item& b) {
    if (a.texture != b.texture || a.serial != b.serial || a.sub != b.sub || a.flipX != b.flipX || a.flipY != b.flipY ||
        a.backdrop != b.backdrop || a.stale != b.stale || a.particle != b.particle || a.opaque != b.opaque)
        return false;
    constexpr float kPixel = 0.5f, kStep = 1.0f / 255;
    // Each edge: the centre's move and half the size's change.
    if (std::fabs(a.cx - b.cx) + std::fabs(a.w - b.w) / 2 >= kPixel) return false;
    if (std::fabs(a.cy - b.cy) + std::fabs(a.h - b.h) / 2 >= kPixel) return false;
    // A turn moves the corners most: by the angle (radians) times half the diagonal.
    const float corner = 0.5f * std::hypot(std::max(a.w, b.w), std::max(a.h, b.h));
    if (std::fabs(a.angle - b.angle) * 3.14159265f / 180 * corner >= kPixel) return false;
    return std::fabs(a.color.r - b.color.r) < kStep && std::fabs(a.color.g - b.color.g) < kStep &&
           std::fabs(a.color.b - b.color.b) < kStep && std::fabs(a.color.a - b.color.a) < kStep;
}

bool FrameRenderer::allLookTheSame(const std::vector<Item>& now, const std::vector<Item>& before) {
    if (now.size() != before.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!looksTheSame(now[i], before[i])) return false;
    return true;
}

// The screen, the canvas, the background, the stage, the overlays' drawing and every mask group as when the
// kept frame was drawn: what partial drawing cannot follow.
bool FrameRenderer::sameSetting() const {
    const Look& a = look_;
    const Look& b = shown_.look;
    if (a.w != b.w || a.h != b.h || a.canvasW != b.canvasW || a.canvasH != b.canvasH || a.dpi != b.dpi ||
        !(a.background == b.background) || !sameRect(a.stage, b.stage) || a.overlay != b.overlay)
        return false;
    std::size_t masked = 0;
    for (const auto& [group, masks] : maskItems_) {
        if (masks.empty()) continue;
        if (masked >= shown_.masks.size() || shown_.masks[masked].first != group ||
            !allLookTheSame(masks, shown_.masks[masked].second))
            return false;
        ++masked;
    }
    return masked == shown_.masks.size();
}

bool FrameRenderer::looksAsShown() const {
    if (!shown_.valid || !sameSetting() || !allLookTheSame(items_, shown_.items)) return false;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if ((items_[i].group ? *items_[i].group : std::string()) != shown_.groups[i]) return false;
    return true;
}

void FrameRenderer::keepShown() {
    shown_.valid = true;
    shown_.look = look_;
    shown_.items = items_;
    shown_.groups.clear();
    for (const Item& it : items_) shown_.groups.push_back(it.group ? *it.group : std::string());
    shown_.masks.clear();
    for (const auto& [group, masks] : maskItems_)
        if (!masks.empty()) shown_.masks.emplace_back(group, masks);
}

SDL_Rect FrameRenderer::bounds(const Item& it) {
    float rx = it.w / 2, ry = it.h / 2;
    if (it.angle != 0) rx = ry = 0.5f * std::hypot(it.w, it.h);
    constexpr int kMargin = 2;  // filtering and rounding to whole pixels
    const int x0 = int(std::floor(it.cx - rx)) - kMargin, y0 = int(std::floor(it.cy - ry)) - kMargin;
    const int x1 = int(std::ceil(it.cx + rx)) + kMargin, y1 = int(std::ceil(it.cy + ry)) + kMargin;
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

bool FrameRenderer::changedAreas(std::vector<SDL_Rect>& areas) const {
    areas.clear();
    // Whatever is not a sprite moving, turning or changing colour in place is drawn whole: a new size, other
    // overlays, items come or gone, bites, groups, backdrops (they go on to the screen's edges).
    if (!shown_.valid || !sameSetting() || items_.size() != shown_.items.size()) return false;
    std::vector<bool> taken(items_.size(), false);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& now = items_[i];
        const Item& before = shown_.items[i];
        if (now.serial != before.serial || now.sub != before.sub) return false;
        if ((now.group ? *now.group : std::string()) != shown_.groups[i]) return false;
        if (looksTheSame(now, before)) continue;
        if (now.backdrop || before.backdrop || now.group) return false;
        areas.push_back(bounds(now));
        areas.push_back(bounds(before));
        taken[i] = true;
    }
    // An item that moved too little to be drawn for it, but lies where something else is drawn again, is drawn
    // there at its new place: all of it, or it would show torn between the two.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& now = items_[i];
            const Item& before = shown_.items[i];
            if (taken[i] || (now.cx == before.cx && now.cy == before.cy && now.w == before.w && now.h == before.h &&
                             now.angle == before.angle && now.color == before.color))
                continue;
            const SDL_Rect nb = bounds(now), bb = bounds(before);
            bool touches = false;
            for (const SDL_Rect& r : areas) touches = touches || SDL_HasIntersection(&r, &nb) || SDL_HasIntersection(&r, &bb);
            if (!touches) continue;
            if (now.backdrop || now.group) return false;
            areas.push_back(nb);
            areas.push_back(bb);
            taken[i] = grew = true;
        }
    }
    // Overlapping parts are drawn once, as one.
    const SDL_Rect screen{0, 0, look_.w, look_.h};
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !merged; ++j)
                if (SDL_HasIntersection(&areas[i], &areas[j])) {
                    SDL_UnionRect(&areas[i], &areas[j], &areas[i]);
                    areas.erase(areas.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
    }
    for (SDL_Rect& r : areas) {
        SDL_Rect on{};
        if (!SDL_IntersectRect(&r, &screen, &on)) on = SDL_Rect{0, 0, 0, 0};
        r = on;
    }
    std::erase_if(areas, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
    // Each part costs a pass over the scene (the backdrop drawn again into it): many small ones (a burst of
    // sparkles) become a few, the two whose union adds least joined first.
    constexpr std::size_t kMostParts = 6;
    auto areaOf = [](const SDL_Rect& r) { return (long long)(r.w) * r.h; };
    while (areas.size() > kMostParts) {
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                SDL_Rect u;
                SDL_UnionRect(&areas[i], &areas[j], &u);
                const long long added = areaOf(u) - areaOf(areas[i]) - areaOf(areas[j]);
                if (best < 0 || added < best) best = added, bi = i, bj = j;
            }
        SDL_UnionRect(&areas[bi], &areas[bj], &areas[bi]);
        areas.erase(areas.begin() + std::ptrdiff_t(bj));
    }
    long long area = 0;
    for (const SDL_Rect& r : areas) area += areaOf(r);
    // Most of the screen: drawn whole, in one pass.
    return area * 2 < (long long)(look_.w) * look_.h;
}

bool FrameRenderer::ensureScreenPicture(int w, int h) {
    if (screenPicture_ && screenW_ == w && screenH_ == h) return true;
    if (screenPicture_) SDL_DestroyTexture(screenPicture_);
    screenPicture_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    screenW_ = screenPicture_ ? w : 0;
    screenH_ = screenPicture_ ? h : 0;
    if (!screenPicture_) return false;
    SDL_SetTextureBlendMode(screenPicture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(screenPicture_, SDL_ScaleModeNearest);
    return true;
}

bool FrameRenderer::drawIfChanged(Engine& e, float canvasDpi) {
    const View whole;
    prepare(e, canvasDpi, whole);
    partsDrawn_ = 0;
    if (looksAsShown()) return false;
    SDL_Texture* screen = SDL_GetRenderTarget(r_);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r_, &ow, &oh);
    if (ow <= 0 || oh <= 0 || screenW_ != ow || screenH_ != oh || !screenPicture_) {
        // The first frame at a size goes straight to the screen (a start waits for nothing more); the kept
        // picture is made for the next one. Without one (no target textures) every frame is drawn whole.
        paint(whole);
        keepShown();
        pictureCurrent_ = false;
        if (ow > 0 && oh > 0) ensureScreenPicture(ow, oh);
        return true;
    }
    std::vector<SDL_Rect> areas;
    const bool inParts = pictureCurrent_ && changedAreas(areas);
    partsDrawn_ = inParts ? areas.size() : 0;
    SDL_SetRenderTarget(r_, screenPicture_);
    if (inParts) {
        for (const SDL_Rect& r : areas) paint(whole, &r);
    } else {
        paint(whole);
    }
    SDL_SetRenderTarget(r_, screen);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderCopy(r_, screenPicture_, nullptr, nullptr);
    keepShown();
    pictureCurrent_ = true;
    return true;
}

}  // namespace eng::sdl
