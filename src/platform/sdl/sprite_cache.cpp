// The sprite cache: which part of a frame to make, textures made from made pictures (in bands for big ones), and
// what is kept from scene to scene.
#include "platform/sdl/sprite_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/sdl/svg.h"

namespace eng::sdl {

namespace {
int scaleKey(float scale) { return int(std::lround(scale * 1000)); }
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* r, bool keepSurfaces) : r_(r), keepSurfaces_(keepSurfaces) {
    SDL_RendererInfo info{};
    if (!r || SDL_GetRendererInfo(r, &info) != 0) return;
    shareWithTexture_ = keepSurfaces && info.name && std::string(info.name) == "software";
    formats_.assign(info.texture_formats, info.texture_formats + std::min<Uint32>(info.num_texture_formats, 16));
}

bool SpriteCache::uploadsInBands(const SDL_Surface* s) const {
    // in the surface's own layout, which the renderer takes as it is; the software renderer shares the pixels
    return !shareWithTexture_ && !keepSurfaces_ && std::size_t(s->w) * std::size_t(s->h) > 256 * 1024 &&
           std::find(formats_.begin(), formats_.end(), s->format->format) != formats_.end();
}

SpriteCache::~SpriteCache() { clear(); }

bool SpriteCache::cropTo(const Camera* camera) {
    std::optional<std::array<float, 4>> view;
    if (camera) {
        Vec3 tl = camera->screenToWorld({0, 0}), br = camera->screenToWorld({float(camera->screenWidth()), float(camera->screenHeight())});
        view = std::array<float, 4>{tl.x, br.y, br.x, tl.y};
    }
    if (view == view_) return false;
    view_ = view;
    return true;
}

void SpriteCache::placeFrames(const Engine::FramePlaces& places, bool keep) {
    if (!keep) placed_.clear();
    for (auto& [frame, at] : places) placed_.try_emplace(frame, at);
}

std::optional<SpriteCache::Want> SpriteCache::want(const Assets& assets, const std::string& collection,
                                                   const std::string& frame, float scale, bool whole) const {
    auto path = assets.framePath(collection, frame);
    if (!path) return std::nullopt;
    Want w;
    w.path = path->string();
    w.key = w.path + '@' + std::to_string(scaleKey(scale));
    Vec2 size = assets.frameSize(collection, frame);
    w.w = std::max(int(std::lround(size.x * 100 * scale)), size.x > 0 ? 1 : 0);
    w.h = std::max(int(std::lround(size.y * 100 * scale)), size.y > 0 ? 1 : 0);
    if (whole || !view_ || size.x <= 0 || size.y <= 0 || w.path.ends_with(".png")) return w;
    // only a frame larger than the screen in some direction has much unseen
    if (size.x <= (*view_)[2] - (*view_)[0] && size.y <= (*view_)[3] - (*view_)[1]) return w;
    // Only where the scene places it unscaled and unturned. Centred on `at`, texture pixel (0, 0) is world
    // (at.x - size.x / 2, at.y + size.y / 2); a pixel more on every side keeps the filtered edge as it would be.
    auto placed = placed_.find({collection, frame});
    if (placed == placed_.end()) return w;
    const Vec2 at = placed->second;
    const float left = (*view_)[0] - at.x, bottom = (*view_)[1] - at.y, right = (*view_)[2] - at.x,
                top = (*view_)[3] - at.y;
    const float px = float(w.w) / size.x, py = float(w.h) / size.y;
    int x0 = std::max(0, int(std::floor((left + size.x / 2) * px)) - 1);
    int x1 = std::min(w.w, int(std::ceil((right + size.x / 2) * px)) + 1);
    int y0 = std::max(0, int(std::floor((size.y / 2 - top) * py)) - 1);
    int y1 = std::min(w.h, int(std::ceil((size.y / 2 - bottom) * py)) + 1);
    if (x1 <= x0 || y1 <= y0 || double(x1 - x0) * (y1 - y0) > 0.9 * double(w.w) * w.h) return w;
    w.crop = {x0, y0, x1 - x0, y1 - y0};
    w.view = *view_;
    w.key += '#' + std::to_string(x0) + ',' + std::to_string(y0) + ',' + std::to_string(w.crop.w) + ',' +
             std::to_string(w.crop.h);
    return w;
}

SpriteCache::Entry SpriteCache::finish(SDL_Surface* s, bool opaque, const std::string& err,
                                       const std::string& collection, const std::string& frame,
                                       const std::string& path, SDL_Texture* made) {
    Entry e;
    if (!s) {
        Log::error("sprite frame \"" + collection + "/" + frame + "\" cannot be drawn: " + path + ": " + err);
        return e;
    }
    if (keepSurfaces_ && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // rasterised before it was known that the software renderer reads the pixels
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!c) {
            Log::error("sprite frame \"" + collection + "/" + frame + "\": " + SDL_GetError());
            return e;
        }
        s = c;
    }
    if (shareWithTexture_) {
        // A streaming texture of the software renderer is a plain surface whose pixels stay where they are (no
        // RLE): the transform cache reads them through a view instead of keeping a second copy.
        e.texture = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        void* pixels = nullptr;
        int pitch = 0;
        if (e.texture && SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < s->h; ++y)
                std::memcpy(static_cast<Uint8*>(pixels) + std::size_t(y) * std::size_t(pitch),
                            static_cast<const Uint8*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch),
                            std::size_t(s->w) * 4);
            SDL_UnlockTexture(e.texture);
            SDL_Surface* view =
                SDL_CreateRGBSurfaceWithFormatFrom(pixels, s->w, s->h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
            if (view) {
                SDL_FreeSurface(s);
                s = view;
            }
        } else if (e.texture) {
            SDL_DestroyTexture(e.texture);
            e.texture = nullptr;
        }
    }
    if (!e.texture) e.texture = made ? made : SDL_CreateTextureFromSurface(r_, s);
    e.w = s->w;
    e.h = s->h;
    e.opaque = opaque;
    if (keepSurfaces_ && e.texture) e.surface = s;
    else SDL_FreeSurface(s);
    if (!e.texture) {
        Log::error("sprite frame \"" + collection + "/" + frame + "\": " + SDL_GetError());
    } else {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    }
    return e;
}

std::vector<std::unique_ptr<RasterJobs::Job>> SpriteCache::plan(const Assets& assets, const FrameList& frames,
                                                                 float scale) const {
    std::vector<std::unique_ptr<RasterJobs::Job>> jobs;
    std::set<std::string> queued;
    for (auto& [c, f] : frames) {
        auto w = want(assets, c, f, scale);
        if (!w) continue;  // reported (or not) by get()
        if (entries_.count(w->key) || !queued.insert(w->key).second) continue;
        auto j = std::make_unique<RasterJobs::Job>();
        j->key = w->key;
        j->path = w->path;
        j->collection = c;
        j->frame = f;
        j->scale = scale;
        j->w = w->w;
        j->h = w->h;
        j->crop = w->crop;
        j->view = w->view;
        jobs.push_back(std::move(j));
    }
    return jobs;
}

bool SpriteCache::adopt(RasterJobs& jobs, double budgetMs) {
    // Textures are made here, in order, as the pixels arrive, so that few rasterised surfaces live at once.
    const Uint64 start = SDL_GetPerformanceCounter();
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000;
    auto& all = jobs.jobs();
    auto overBudget = [&] { return budgetMs >= 0 && double(SDL_GetPerformanceCounter() - start) > budgetMs * perMs; };
    for (; jobs.taken() < all.size(); jobs.tookOne()) {
        RasterJobs::Job& j = *all[jobs.taken()];
        if (budgetMs >= 0 && !j.texture) {
            // Without helper threads nothing is ready ahead: as much is rasterised here as the budget allows.
            if (!jobs.ready(j) || overBudget()) return false;
        }
        jobs.waitFor(j);
        const bool wanted = !entries_.count(j.key);
        if (wanted && budgetMs >= 0 && j.surface && uploadsInBands(j.surface)) {
            // A big picture goes up a band of rows at a time, so that one background is not a frame's worth of
            // copying; it is used once it is all there.
            SDL_Surface* sf = j.surface;
            if (!j.texture) j.texture = SDL_CreateTexture(r_, sf->format->format, SDL_TEXTUREACCESS_STATIC, sf->w, sf->h);
            const int band = std::max(1, (128 * 1024) / std::max(1, sf->w));
            while (j.texture && j.uploadedRows < sf->h) {
                if (j.uploadedRows > 0 && overBudget()) return false;
                SDL_Rect rows{0, j.uploadedRows, sf->w, std::min(band, sf->h - j.uploadedRows)};
                if (SDL_UpdateTexture(j.texture, &rows, static_cast<Uint8*>(sf->pixels) + std::size_t(rows.y) * std::size_t(sf->pitch),
                                      sf->pitch) != 0) {
                    SDL_DestroyTexture(j.texture);  // made whole below instead
                    j.texture = nullptr;
                }
                j.uploadedRows += rows.h;
            }
        }
        if (wanted) {
            Entry e = finish(j.surface, j.opaque, j.err, j.collection, j.frame, j.path, j.texture);
            j.texture = nullptr;
            e.scale = j.scale;
            if (j.crop.w > 0) e.cropX = j.crop.x, e.cropY = j.crop.y, e.fullW = j.w, e.fullH = j.h, e.cutFor = j.view;
            entries_.emplace(j.key, e);
        } else {
            if (j.surface) SDL_FreeSurface(j.surface);
            if (j.texture) SDL_DestroyTexture(j.texture);
            j.texture = nullptr;
        }
        j.surface = nullptr;
    }
    return true;
}

void SpriteCache::prefetch(const Assets& assets, const FrameList& frames, float scale) {
    RasterJobs jobs(plan(assets, frames, scale), keepSurfaces_);
    adopt(jobs);
}

void SpriteCache::destroy(Entry& e) {
    if (e.surface) SDL_FreeSurface(e.surface);  // a view first, then the texture it looks into
    if (e.texture) SDL_DestroyTexture(e.texture);
    e = Entry{};
}

void SpriteCache::clear() {
    for (auto& [k, e] : entries_) destroy(e);
    entries_.clear();
}

const SpriteCache::Entry& SpriteCache::get(const Assets& assets, const std::string& collection,
                                           const std::string& frame, float scale, bool reportMissing,
                                           bool orOtherScale, bool whole) {
    auto w = want(assets, collection, frame, scale, whole);
    if (!w) {
        std::string key = collection + "/" + frame;
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            if (reportMissing)
                Log::error("no sprite frame \"" + frame + "\" in collection \"" + collection + "\"");
            it = entries_.emplace(key, Entry{}).first;
        }
        return it->second;
    }
    auto it = entries_.find(w->key);
    if (it != entries_.end()) return it->second;
    if (orOtherScale) {
        // "path@scale" keys of one file sort together
        const std::string prefix = w->path + '@';
        for (auto o = entries_.lower_bound(prefix); o != entries_.end() && o->first.starts_with(prefix); ++o)
            if (o->second.texture) return o->second;
    }
    const bool part = w->crop.w > 0;
    ++madeWhileDrawing_;
    auto made = rasteriseSvg(w->path, w->w, w->h, keepSurfaces_, part ? &w->crop : nullptr);
    SDL_Surface* s = made ? *made : nullptr;
    const std::string& err = made.error();
    bool opaque = makeOpaque(s);
    Entry e = finish(s, opaque, err, collection, frame, w->path);
    e.scale = scale;
    if (part) e.cropX = w->crop.x, e.cropY = w->crop.y, e.fullW = w->w, e.fullH = w->h, e.cutFor = w->view;
    return entries_.emplace(w->key, e).first->second;
}

void SpriteCache::retainOnly(const Assets& assets, const FrameList& frames, float scale,
                             const std::function<void(SDL_Texture*)>& dropping) {
    std::set<std::string> keep;
    for (auto& [c, f] : frames)
        if (auto w = want(assets, c, f, scale)) keep.insert(w->key);
    // unreadable files stay known as such: reported once, not again on every scene
    for (auto it = entries_.begin(); it != entries_.end();) {
        bool scaled = it->first.find('@') != std::string::npos && it->second.texture;
        if (!scaled || keep.count(it->first)) {
            ++it;
            continue;
        }
        if (dropping) dropping(it->second.texture);
        destroy(it->second);
        it = entries_.erase(it);
    }
}

void SpriteCache::keepOnly(float scale, const std::function<void(SDL_Texture*)>& dropping) {
    std::string suffix = "@";
    suffix += std::to_string(scaleKey(scale));
    for (auto it = entries_.begin(); it != entries_.end();) {
        const std::string& k = it->first;
        std::size_t at = k.rfind('@');  // "path@scale", or "path@scale#part"
        bool keep = at != std::string::npos && k.compare(at, suffix.size(), suffix) == 0 &&
                    (k.size() == at + suffix.size() || k[at + suffix.size()] == '#');
        if (it->second.fullW > 0 && (!view_ || it->second.cutFor != *view_)) keep = false;  // a part for another view
        bool scaled = k.find('@') != std::string::npos;
        if (scaled && !keep) {
            if (dropping && it->second.texture) dropping(it->second.texture);
            destroy(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

const SpriteCache::Entry* SpriteCache::find(const Assets& assets, const std::string& collection,
                                            const std::string& frame, float scale) const {
    auto w = want(assets, collection, frame, scale);
    if (!w) return nullptr;
    auto it = entries_.find(w->key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace eng::sdl
