#include "platform/sdl/render.h"

#include <SDL_image.h>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <numbers>

#include "platform/services/files.h"
#include "platform/scene/object.h"
#include "platform/sdl/text.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;

namespace eng::sdl {

void initLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef __GLIBC__
        // Pictures are big and short-lived: a fixed threshold keeps each in pages of its own, handed back to the
        // system when freed (the allocator's moving threshold would put them on the heap, where freed art stays
        // resident and the process grows from scene to scene).
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
        SDL_SetMainReady();
        IMG_Init(IMG_INIT_PNG);
    });
}

// ---- SVG ---------------------------------------------------------------------------------------------------------

namespace {

// A photo shown as a sprite frame: decoded and scaled to the size asked for.
SDL_Surface* loadPng(const std::string& path, int w, int h, std::string& error) {
    auto bytes = readFileSafely(path, readLimit::art);
    if (!bytes) {
        error = bytes.error();
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!raw) {
        error = std::string("not a readable PNG: ") + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s || w <= 0 || h <= 0 || (s->w == w && s->h == h)) {
        if (!s) error = SDL_GetError();
        return s;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out && SDL_SoftStretchLinear(s, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    if (!out) error = SDL_GetError();
    SDL_FreeSurface(s);
    return out;
}

// The rasteriser's own layout, or ARGB8888 for the software renderer.
SDL_Surface* inLayout(SDL_Surface* s, bool argb, std::string& error) {
    if (!argb || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!out) error = SDL_GetError();
    return out;
}

}  // namespace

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

SDL_Surface* loadSvg(const std::string& path, int w, int h, const SDL_Rect* crop, std::string& error) {
    auto read = readFileSafely(path, readLimit::art);
    if (!read) {
        error = read.error();
        return nullptr;
    }
    const std::string& text = *read;
    if (!crop) return svgFromText(text, w, h);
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
    if (!whole) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, crop->w, crop->h, 32, whole->format->format);
    if (out) {
        SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
        SDL_Rect from = *crop;
        SDL_BlitSurface(whole, &from, out, nullptr);
    }
    SDL_FreeSurface(whole);
    return out;
}

}  // namespace

SDL_Surface* rasteriseSvg(const std::string& path, int w, int h, std::string& error, bool argb, const SDL_Rect* crop) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return loadPng(path, w, h, error);
    SDL_Surface* s = loadSvg(path, w, h, crop, error);
    if (!s || s->w <= 0 || s->h <= 0) {
        if (error.empty()) error = s ? std::string("empty image") : std::string(IMG_GetError());
        if (error.empty()) error = "not a readable SVG";
        if (s) SDL_FreeSurface(s);
        return nullptr;
    }
    return inLayout(s, argb, error);
}

// ---- SpriteCache -------------------------------------------------------------------------------------------------

namespace {
int scaleKey(float scale) { return int(std::lround(scale * 1000)); }

// Whether a picture has no see-through pixel (alpha is the top byte in either layout). A drawing fitted to a
// size that is not a whole number of pixels ends in a column or row only partly covered: a picture solid but for
// that is made solid there, so that a background at any screen size is drawn without blending.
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

namespace {
std::size_t pixelsOf(const RasterJobs::Job& j) {
    return j.crop.w > 0 ? std::size_t(j.crop.w) * std::size_t(j.crop.h) : std::size_t(j.w) * std::size_t(j.h);
}
}  // namespace

RasterJobs::RasterJobs(std::vector<std::unique_ptr<Job>> jobs, bool argb, bool behindFrames)
    : jobs_(std::move(jobs)), argb_(argb) {
    if (jobs_.empty() || !kHelperThreads) return;
    // Each rasterising thread would otherwise get an allocator arena of its own, and freed art kept in those
    // arenas makes the resident size wander from scene to scene. Two arenas are plenty for this game.
#ifdef __GLIBC__
    static const bool arenasCapped = [] { return mallopt(M_ARENA_MAX, 2) == 1; }();
    (void)arenasCapped;
#endif
    auto work = [this, behindFrames] {
#ifdef __linux__
        if (behindFrames) setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);  // this thread alone
#else
        (void)behindFrames;
#endif
        for (std::size_t i; (i = next_++) < jobs_.size();) {
            Job& j = *jobs_[i];
            if (j.claimed.load(std::memory_order_acquire)) continue;
            if (maxWaitingPixels_ > 0) {
                const std::size_t px = pixelsOf(j);
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] {
                    // the next to be taken is going up (a big one over several frames): the rest go on behind it
                    const std::size_t front = taken_ < jobs_.size() && counted_[taken_] ? pixelsOf(*jobs_[taken_]) : 0;
                    const std::size_t behind = waitingPixels_ - front;
                    return stopping_ || i <= taken_ || behind == 0 || behind + px <= maxWaitingPixels_;
                });
                if (stopping_) return;
                if (j.claimed.exchange(true)) continue;  // made meanwhile by the thread that wanted it
                waitingPixels_ += px;
                counted_[i] = true;
            } else if (j.claimed.exchange(true)) {
                continue;
            }
            make(j);
        }
    };
    if (behindFrames) {
        maxWaitingPixels_ = kWaitingPixelsBehindFrames;
        counted_.assign(jobs_.size(), false);
    }
    unsigned n = std::min<unsigned>(std::max(2u, std::thread::hardware_concurrency()) - 1, 8);
    n = std::min<unsigned>(n, unsigned(jobs_.size()));
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back(work);
}

void RasterJobs::tookOne() {
    if (maxWaitingPixels_ == 0) {
        ++taken_;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (counted_[taken_]) waitingPixels_ -= pixelsOf(*jobs_[taken_]);
        counted_[taken_] = false;
        ++taken_;
    }
    room_.notify_all();
}

RasterJobs::~RasterJobs() {
    next_ = jobs_.size();  // what has not started is not wanted any more
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    for (auto& t : threads_) t.join();
    for (auto& j : jobs_) {
        if (j->surface) SDL_FreeSurface(j->surface);
#ifdef __EMSCRIPTEN__
        if (j->page) EM_ASM({ Module.svgPictures.forget($0); }, j->page);
#endif
        if (j->texture) SDL_DestroyTexture(j->texture);
    }
}

#ifdef __EMSCRIPTEN__
void RasterJobs::handToPage() {
    for (auto& j : jobs_)
        if (!j->done.load(std::memory_order_acquire) && j->w > 0 && j->h > 0)
            j->page = EM_ASM_INT({ return Module.svgPictures ? Module.svgPictures.start(UTF8ToString($0), $1, $2, $3, $4, $5, $6) : 0; },
                                 j->path.c_str(), j->w, j->h, j->crop.x, j->crop.y, j->crop.w, j->crop.h);
}

bool RasterJobs::ready(Job& j) {
    if (j.done.load(std::memory_order_acquire) || !j.page) return true;
    int state = EM_ASM_INT({ return Module.svgPictures.state($0); }, j.page);
    if (state == 0) return false;
    if (state > 0) {
        const bool part = j.crop.w > 0;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, part ? j.crop.w : j.w, part ? j.crop.h : j.h, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            EM_ASM({ Module.svgPictures.take($0, $1, $2); }, j.page, s->pixels, s->pitch);
            j.surface = inLayout(s, argb_, j.err);
            j.opaque = makeOpaque(j.surface);
            j.done.store(true, std::memory_order_release);
        }
    }
    EM_ASM({ Module.svgPictures.forget($0); }, j.page);
    j.page = 0;  // not drawn there: rasterised here when it is wanted
    return true;
}

// This rasteriser's picture of an SVG file at W x H: straight RGBA rows (the caller frees them), or null. The
// browser test holds the page's renderer to it.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* eng_rasterise(const char* path, int w, int h) {
    std::string err;
    SDL_Surface* s = rasteriseSvg(path, w, h, err, false);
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
#else
void RasterJobs::handToPage() {}
bool RasterJobs::ready(Job& j) { return !kHelperThreads || j.done.load(std::memory_order_acquire); }
#endif

void RasterJobs::make(Job& j) {
    j.made.fetch_add(1, std::memory_order_relaxed);
    j.surface = rasteriseSvg(j.path, j.w, j.h, j.err, argb_, j.crop.w > 0 ? &j.crop : nullptr);
    j.opaque = makeOpaque(j.surface);
    j.done.store(true, std::memory_order_release);
    j.done.notify_all();
}

void RasterJobs::waitFor(Job& j) {
#ifdef __EMSCRIPTEN__
    if (!ready(j)) {  // wanted now: not waited for
        EM_ASM({ Module.svgPictures.forget($0); }, j.page);
        j.page = 0;
    }
#endif
    if (!j.done.load(std::memory_order_acquire) && !j.claimed.exchange(true)) make(j);
    j.done.wait(false, std::memory_order_acquire);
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
    std::string err;
    const bool part = w->crop.w > 0;
    ++madeWhileDrawing_;
    SDL_Surface* s = rasteriseSvg(w->path, w->w, w->h, err, keepSurfaces_, part ? &w->crop : nullptr);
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

// ---- transforms for the software renderer --------------------------------------------------------------------

SDL_Surface* transformSurface(SDL_Surface* src, int dw, int dh, float angleDeg, bool flipX, bool flipY,
                              const std::uint8_t tint[4]) {
    if (!src || dw <= 0 || dh <= 0) return nullptr;
    const double a = double(angleDeg) * std::numbers::pi / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const bool turned = std::fabs(s) > 1e-6f;
    int ow = turned ? int(std::ceil(std::fabs(float(dw) * c) + std::fabs(float(dh) * s))) + 2 : dw;
    int oh = turned ? int(std::ceil(std::fabs(float(dw) * s) + std::fabs(float(dh) * c))) + 2 : dh;
    // keep the centre on a pixel grid position of the same parity as the frame, so unturned frames stay crisp
    if (turned) { ow += (ow - dw) & 1; oh += (oh - dh) & 1; }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    const float tk[4] = {float(tint[3]) / 255, float(tint[0]) / 255, float(tint[1]) / 255, float(tint[2]) / 255};
    const int sw = src->w, sh = src->h;
    const float kx = float(sw) / float(dw), ky = float(sh) / float(dh);
    const auto* sp = static_cast<const Uint8*>(src->pixels);
    auto texel = [&](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= sw || y >= sh) return 0;
        return reinterpret_cast<const Uint32*>(sp + std::size_t(y) * std::size_t(src->pitch))[x];
    };
    auto rows = [&](int fromRow, int toRow) {
        for (int oy = fromRow; oy < toRow; ++oy) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + std::size_t(oy) * std::size_t(out->pitch));
            for (int ox = 0; ox < ow; ++ox) {
                float X = float(ox) + 0.5f - float(ow) / 2, Y = float(oy) + 0.5f - float(oh) / 2;
                // screen rotation is clockwise by angleDeg (y down): undo it, then the mirror
                float x = X * c + Y * s, y = -X * s + Y * c;
                if (flipX) x = -x;
                if (flipY) y = -y;
                float u = (x + float(dw) / 2) * kx - 0.5f, v = (y + float(dh) / 2) * ky - 0.5f;
                if (u <= -1 || v <= -1 || u >= float(sw) || v >= float(sh)) continue;
                int x0 = int(std::floor(u)), y0 = int(std::floor(v));
                float fx = u - float(x0), fy = v - float(y0);
                float acc[4] = {0, 0, 0, 0};
                auto add = [&](Uint32 p, float w) {
                    float al = float(p >> 24) * w;
                    acc[0] += al;
                    acc[1] += float((p >> 16) & 255) * al;
                    acc[2] += float((p >> 8) & 255) * al;
                    acc[3] += float(p & 255) * al;
                };
                add(texel(x0, y0), (1 - fx) * (1 - fy));
                add(texel(x0 + 1, y0), fx * (1 - fy));
                add(texel(x0, y0 + 1), (1 - fx) * fy);
                add(texel(x0 + 1, y0 + 1), fx * fy);
                if (acc[0] < 0.5f) continue;
                auto ch = [&](float v, int k) { return Uint32(std::min(255.0f, v / acc[0] * tk[k] + 0.5f)); };
                Uint32 al = Uint32(std::min(255.0f, acc[0] * tk[0] + 0.5f));
                if (al == 0) continue;
                row[ox] = (al << 24) | (ch(acc[1], 1) << 16) | (ch(acc[2], 2) << 8) | ch(acc[3], 3);
            }
        }
    };
    // A big copy (a doll drawn at nine tenths, in the frame its scene is entered) is made on several threads.
    constexpr int kPixelsPerThread = 64 * 1024;
    unsigned n = kHelperThreads ? std::min<unsigned>({4u, std::max(1u, std::thread::hardware_concurrency()),
                                                      unsigned(std::size_t(ow) * std::size_t(oh) / kPixelsPerThread)})
                                : 1u;
    if (n <= 1) {
        rows(0, oh);
        return out;
    }
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < n; ++i) helpers.emplace_back(rows, int(std::size_t(oh) * i / n), int(std::size_t(oh) * (i + 1) / n));
    rows(0, int(std::size_t(oh) / n));
    for (auto& t : helpers) t.join();
    return out;
}

// ---- TextCache ---------------------------------------------------------------------------------------------------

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
    px = std::min(px, 1000);
    auto key = std::make_pair(s, px);
    if (auto it = textures_.find(key); it != textures_.end()) {
        w = it->second.w;
        h = it->second.h;
        return it->second.t;
    }
    if (!fontTried_) {
        fontTried_ = true;
        std::string path = fontPath(fontRoots_), error;
        if (path.empty()) Log::error(std::string("no font for text (fonts/") + kFontFile + " in the game's assets)");
        else if (!(font_ = Font::open(path, error))) Log::error("cannot open font " + path + ": " + error);
    }
    if (!font_) return nullptr;
    SDL_Surface* surf = font_->render(s, px, 255, 255, 255);
    if (!surf) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, surf);
    w = surf->w;
    h = surf->h;
    SDL_FreeSurface(surf);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    textures_[key] = Tex{t, w, h};
    return t;
}

void TextCache::trim() {
    if (textures_.size() <= 256) return;  // labels change rarely; a runaway counter must not grow without end
    for (auto& [k, v] : textures_) SDL_DestroyTexture(v.t);
    textures_.clear();
}

// ---- SdlCanvas ---------------------------------------------------------------------------------------------------

namespace {
Uint8 byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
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
    SDL_FRect rs[4] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y + t, t, h - 2 * t}, {x + w - t, y + t, t, h - 2 * t}};
    SDL_RenderFillRectsF(r_, rs, 4);
}

void SdlCanvas::fillCircle(float cx, float cy, float r, Color c) {
    if (r <= 0) return;
    setColor(c);
    std::vector<SDL_FRect> spans;
    int top = int(std::floor(cy - r)), bottom = int(std::ceil(cy + r));
    for (int y = top; y < bottom; ++y) {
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

// ---- FrameRenderer -----------------------------------------------------------------------------------------------

namespace {

SDL_BlendMode eraseMode() {
    // dst *= 1 - mask alpha, colour and alpha alike (the target holds premultiplied colour)
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SDL_BlendMode premultipliedOver() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

}  // namespace

struct FrameRenderer::Item {
    int order = 0;
    float z = 0;
    std::uint64_t serial = 0;
    int sub = 0;
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;      // software renderer: the texture's pixels
    bool opaque = false;
    bool particle = false;
    float cx = 0, cy = 0, w = 0, h = 0;  // screen centre and size, pixels
    float angle = 0;                     // degrees clockwise on screen
    bool flipX = false, flipY = false;
    Color color{};
    const std::string* group = nullptr;
    bool backdrop = false;  // covers the whole design area: may show beyond it
    bool stale = false;     // art made at another scale, drawn scaled until its own is ready
    bool exact = false;     // a sprite drawn upright at its art's own size: pixel for pixel
};

FrameRenderer::FrameRenderer(SDL_Renderer* r, MaskPath masks, ArtLoading art)
    : r_(r), masks_(masks), art_(art), sprites_(r, masks == MaskPath::cpu), texts_(r) {
    initLibraries();
}

FrameRenderer::~FrameRenderer() {
    dropTransformed();
    dropTargets();
}

void FrameRenderer::dropTargets() {
    for (SDL_Texture** t : {&groupTarget_, &maskTarget_, &stream_})
        if (*t) { SDL_DestroyTexture(*t); *t = nullptr; }
    targetW_ = targetH_ = 0;
    groupPixels_ = {};
    maskPixels_ = {};
    stampsValid_ = false;  // the mask picture went with its target
}

void FrameRenderer::forgetArt() {
    dropTransformed();
    items_.clear();
    maskItems_.clear();
    sprites_.clear();
    stampsValid_ = false;  // the textures the stamps name are gone
    engine_ = nullptr;
    generation_ = 0;
    scale_ = 0;
}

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

FrameList FrameRenderer::sceneFrames(Engine& e) {
    // What the scene's objects show, hidden ones too, and what their animators will show. A frame the code swaps
    // in later ("d3", "water-bottle-after") is made when it is first asked for (see collect()).
    FrameList wanted;
    for (Object* o : e.allObjects()) {
        if (auto* s = o->sprite(); s && !s->frame.empty()) wanted.emplace_back(s->collection, s->frame);
        if (auto* an = o->animator(); an && o->sprite())
            for (auto& [name, clip] : an->clips)
                for (auto& f : clip.frames) wanted.emplace_back(o->sprite()->collection, f);
        if (auto* p = o->particles()) wanted.emplace_back(p->settings.collection, p->settings.frame);
    }
    return wanted;
}

Engine::FramePlaces FrameRenderer::framePlaces(Engine& e) {
    Engine::FramePlaces places;
    for (Object* o : e.allObjects()) {
        Sprite* s = o->sprite();
        if (!s || s->frame.empty()) continue;
        Vec3 ws = o->worldScale();
        if (std::fabs(ws.x) != 1 || std::fabs(ws.y) != 1 || std::fmod(o->worldRotation(), 360.f) != 0) continue;
        Vec3 wp = o->position();
        places.try_emplace({s->collection, s->frame}, Vec2{wp.x, wp.y});
    }
    return places;
}

std::unique_ptr<RasterJobs> FrameRenderer::rasteriseAhead(Engine& e) {
    SpriteCache none(nullptr, false);
    none.cropTo(&e.camera());  // as the window's renderer will
    none.placeFrames(framePlaces(e), false);
    auto jobs = std::make_unique<RasterJobs>(none.plan(e.assets(), sceneFrames(e), e.camera().pixelsPerUnit() / 100), false);
    jobs->handToPage();
    return jobs;
}

bool FrameRenderer::aheadPending() {
    if (ahead_)
        for (auto& j : ahead_->jobs())
            if (!ahead_->ready(*j)) return true;
    return false;
}

void FrameRenderer::prewarm(Engine& e, const View& view) {
    const Camera& cam = view.camera ? *view.camera : e.camera();
    float scale = cam.pixelsPerUnit() / 100;
    bool newScale = scale != scale_;
    const bool sameScene = &e == engine_ && e.sceneGeneration() == generation_;
    const bool remake = sameScene && art_ == ArtLoading::eager && view.prewarm;
    // A banner that does not change the size art is drawn at may still move what the screen shows.
    const bool newView = remake && !view.camera && sprites_.cropTo(&cam);
    if (sameScene && !newScale && !newView) return;
    if (remake) {
        // The screen changed size or shape within a scene (a banner came, the window was resized): the art is made
        // again in the background, and until each picture is there its old one is drawn scaled, a backdrop's old
        // part where it lies.
        scale_ = scale;
        rescaled_ = std::make_unique<RasterJobs>(sprites_.plan(e.assets(), sceneFrames(e), scale), masks_ == MaskPath::cpu,
                                                 true);
        rescaled_->handToPage();
        return;
    }
    // Only scenes with masks need the software path's screen-sized mask buffers: made again when a mask is drawn.
    // The GPU path's small group picture is kept (its pixels would stay in the driver all the same).
    if (masks_ == MaskPath::cpu) dropTargets();
    stampsValid_ = false;
    engine_ = &e;
    generation_ = e.sceneGeneration();
    scale_ = scale;
    enteredAt_ = drawCount_;
    const Assets& a = e.assets();
    // Pictures without a display are made whole, as they always were; a window saves the unseen parts.
    const bool crop = art_ == ArtLoading::eager && !view.camera;
    sprites_.cropTo(crop ? &cam : nullptr);
    sprites_.placeFrames(crop ? framePlaces(e) : Engine::FramePlaces{}, false);
    if (!view.prewarm) {
        sprites_.retainOnly(a, {}, scale, collectDropped());
        dropTransformedOf();
        return;
    }
    FrameList wanted = sceneFrames(e);
    for (auto* jobs : {&ahead_, &next_, &rescaled_})
        if (*jobs) {
            sprites_.adopt(**jobs);  // what does not match this scene or scale goes just below
            jobs->reset();
        }
    for (auto& [key, jobs] : swapping_) sprites_.adopt(*jobs);
    swapping_.clear();
    // Only this scene's art stays, and what the last scene showed last of the collections of the scene named as
    // coming next: the choices made (a doll, a cake) are shown again after a loading screen, by code that scene's
    // file does not name.
    carried_.clear();
    readNext(e);
    if (!e.sceneToPrepare().empty())
        for (auto& [serial, frame] : lastShown_)
            if (nextCollections_.count(frame.first) && sprites_.find(a, frame.first, frame.second, scale))
                carried_.push_back(frame);  // as made (nothing to make for it now)
    lastShown_.clear();
    nextName_.clear();
    stampsValid_ = false;  // textures may be freed here, and their addresses reused
    wanted.insert(wanted.end(), carried_.begin(), carried_.end());
    sprites_.retainOnly(a, wanted, scale, collectDropped());
    // The copies made from art that stays stay too: the first frame of the scene reuses them.
    dropTransformedOf();
#ifdef __GLIBC__
    malloc_trim(0);  // the last scene's art and copies are gone: give their pages back
#endif
    if (art_ == ArtLoading::lazy) return;
    sprites_.prefetch(a, wanted, scale);
    for (Object* o : e.allObjects())
        if (auto* p = o->particles()) sprites_.get(a, p->settings.collection, p->settings.frame, scale, false);
}

void FrameRenderer::readNext(Engine& e) {
    const std::string& name = e.sceneToPrepare();
    if (art_ != ArtLoading::eager || name.empty() || name == readName_) return;
    readName_ = name;
    nextPlaces_.clear();
    nextFrames_ = e.framesNamedBy(name, &nextPlaces_);
    nextCollections_.clear();
    for (auto& [c, f] : nextFrames_) nextCollections_.insert(c);
}

void FrameRenderer::prepareNext(Engine& e) {
    const std::string& name = e.sceneToPrepare();
    // While the current scene's art is made again at a new size, its old art is still drawn: nothing goes yet.
    // Nor in the frame a scene is entered in: it has the scene's own art to make (and before the first frame
    // is drawn, that would wait for the next scene's art being asked for).
    if (art_ != ArtLoading::eager || name.empty() || rescaled_ || drawCount_ == enteredAt_) return;
    if (name != nextName_ || scale_ != nextScale_ || sprites_.view() != nextView_) {
        next_.reset();
        readNext(e);
        nextName_ = name;
        nextScale_ = scale_;
        nextView_ = sprites_.view();
        const FrameList& frames = nextFrames_;
        sprites_.placeFrames(nextPlaces_, true);
        // Room for the next scene: the art kept from earlier scenes goes unless this scene or the next may show it.
        FrameList both = sceneFrames(e);
        both.insert(both.end(), frames.begin(), frames.end());
        if (name == readName_) both.insert(both.end(), carried_.begin(), carried_.end());
        sprites_.retainOnly(e.assets(), both, scale_, collectDropped());
        dropTransformedOf();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        next_ = std::make_unique<RasterJobs>(sprites_.plan(e.assets(), frames, scale_), masks_ == MaskPath::cpu, true);
        next_->handToPage();
    }
}

void FrameRenderer::uploadSome(Engine& e) {
    prepareNext(e);
    // Textures of what is ready, a little each frame: the current scene's art at its new size first, then the
    // next scene's, so that the scene change has little left to do.
    constexpr double kUploadMsPerFrame = 2;
    const Uint64 start = SDL_GetPerformanceCounter();
    if (rescaled_ && sprites_.adopt(*rescaled_, kUploadMsPerFrame)) {
        rescaled_.reset();
        sprites_.keepOnly(scale_, collectDropped());  // every picture is there at the new size
        dropTransformedOf();
    }
    double spent = double(SDL_GetPerformanceCounter() - start) * 1000 / double(SDL_GetPerformanceFrequency());
    if (next_ && spent < kUploadMsPerFrame && sprites_.adopt(*next_, kUploadMsPerFrame - spent)) {
        next_.reset();
#ifdef __GLIBC__
        malloc_trim(0);  // what rasterising it left free in the heap goes back while two scenes' art is held
#endif
    }
}

std::function<void(SDL_Texture*)> FrameRenderer::collectDropped() {
    return [this](SDL_Texture* t) { dropped_.insert(t); };
}

void FrameRenderer::dropTransformedOf() {
    if (dropped_.empty()) return;
    for (auto it = transformed_.begin(); it != transformed_.end();) {
        if (!dropped_.count(std::get<0>(it->first))) {
            ++it;
            continue;
        }
        transformedPixels_ -= std::size_t(it->second.w) * std::size_t(it->second.h);
        SDL_DestroyTexture(it->second.texture);
        it = transformed_.erase(it);
    }
    // The kept mask or group picture stays good unless it was drawn from a texture that went (whose address a
    // new one may take): the next scene's art getting ready does not make the cake be drawn again.
    if (std::any_of(stamped_.begin(), stamped_.end(), [this](const Stamp& st) { return dropped_.count(st.texture) > 0; }))
        stampsValid_ = false;
    dropped_.clear();
}

bool FrameRenderer::placePart(Item& it, const SpriteCache::Entry& part, float screenW, float screenH, bool mustCover) {
    if (it.angle != 0 || it.flipX || it.flipY) return false;
    const float kx = it.w / float(part.fullW), ky = it.h / float(part.fullH);
    const float left = it.cx - it.w / 2, top = it.cy - it.h / 2;
    float x0 = left + float(part.cropX) * kx, y0 = top + float(part.cropY) * ky;
    float x1 = x0 + float(part.w) * kx, y1 = y0 + float(part.h) * ky;
    if (std::lround(it.w) == part.fullW && std::lround(it.h) == part.fullH) {
        // The whole would be drawn at its own size, on whole pixels (drawItem): the part lands on the very pixels
        // it has in the whole, not a pixel off by rounding a slightly different place.
        x0 = float(std::lround(it.cx - float(part.fullW) / 2) + part.cropX);
        y0 = float(std::lround(it.cy - float(part.fullH) / 2) + part.cropY);
        x1 = x0 + float(part.w);
        y1 = y0 + float(part.h);
    }
    // all of the frame that is on screen must lie within the part that was made
    constexpr float slack = 0.5f;
    if (mustCover && (std::max(left, 0.f) < x0 - slack || std::max(top, 0.f) < y0 - slack ||
                      std::min(left + it.w, screenW) > x1 + slack || std::min(top + it.h, screenH) > y1 + slack))
        return false;
    it.cx = (x0 + x1) / 2;
    it.cy = (y0 + y1) / 2;
    it.w = x1 - x0;
    it.h = y1 - y0;
    return true;
}

const SpriteCache::Entry& FrameRenderer::spriteArt(const Assets& a, std::uint64_t serial, const Sprite& s, float scale,
                                                   const std::pair<std::string, std::string>*& before,
                                                   bool orOtherScale) {
    before = nullptr;
    if (art_ != ArtLoading::eager) return sprites_.get(a, s.collection, s.frame, scale, false, orOtherScale);
    auto [last, first] = lastShown_.try_emplace(serial);
    const bool changed = !first && (last->second.second != s.frame || last->second.first != s.collection);
    // Without helper threads (the browser) it would be made on this thread all the same: at once, then.
    if (changed && kHelperThreads && !sprites_.find(a, s.collection, s.frame, scale)) {
        // A frame the code swapped in, not made yet: made in the background while the sprite shows the frame it
        // showed until now, so that no frame waits for it and none shows the sprite blank.
        const SpriteCache::Entry* shown = sprites_.find(a, last->second.first, last->second.second, scale);
        if (shown && shown->texture) {
            auto jobs = sprites_.plan(a, {{s.collection, s.frame}}, scale);
            if (!jobs.empty() && !swapping_.count(jobs.front()->key)) {
                std::string key = jobs.front()->key;
                swapping_.emplace(key, std::make_unique<RasterJobs>(std::move(jobs), masks_ == MaskPath::cpu));
            }
            before = &last->second;
            return *shown;
        }
    }
    const auto& entry = sprites_.get(a, s.collection, s.frame, scale, false, orOtherScale);
    if (first || changed) last->second = {s.collection, s.frame};
    return entry;
}

void FrameRenderer::collect(Engine& e, const View& view) {
    items_.clear();
    for (auto& [g, v] : maskItems_) v.clear();
    const Camera& cam = view.camera ? *view.camera : e.camera();
    auto included = [&](const Object* o) {
        for (; o; o = o->parent())
            if (view.include(*o)) return true;
        return false;
    };
    const Assets& assets = e.assets();
    const float ppu = cam.pixelsPerUnit();
    const float scale = ppu / 100;
    const float sw = float(cam.screenWidth()), sh = float(cam.screenHeight());
    auto visible = [&](const Item& it) {
        float r = 0.5f * std::sqrt(it.w * it.w + it.h * it.h);
        return it.cx + r >= 0 && it.cx - r <= sw && it.cy + r >= 0 && it.cy - r <= sh;
    };
    auto clampColor = [](Color c) {
        return Color{std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                     std::clamp(c.a, 0.f, 1.f)};
    };
    for (Object* o : e.allObjects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        if (view.include && !included(o)) continue;
        Sprite* s = o->sprite();
        Text* tx = o->text();
        ParticleSystem* ps = o->particles();
        if (!s && !tx && !ps) continue;
        Vec3 wp = o->position();
        Vec3 ws = o->worldScale();
        float rot = o->worldRotation();
        Vec2 c = cam.worldToScreen(wp);
        if (s && !s->frame.empty() && ws.x != 0 && ws.y != 0) {
            const std::pair<std::string, std::string>* before = nullptr;
            const SpriteCache::Entry* art = &spriteArt(assets, o->serial(), *s, scale, before, rescaled_ != nullptr);
            if (art->texture) {
                Vec2 fs = before ? assets.frameSize(before->first, before->second) : assets.frameSize(s->collection, s->frame);
                const float made = art->scale > 0 ? art->scale : scale;
                if (fs.x <= 0 || fs.y <= 0) fs = {float(art->w) / (made * 100), float(art->h) / (made * 100)};
                Item it;
                it.order = s->order;
                it.z = wp.z;
                it.serial = o->serial();
                it.texture = art->texture;
                it.surface = art->surface;
                it.opaque = art->opaque;
                it.stale = made != scale;
                it.cx = c.x;
                it.cy = c.y;
                it.w = fs.x * std::fabs(ws.x) * ppu;
                it.h = fs.y * std::fabs(ws.y) * ppu;
                it.angle = -rot;
                it.flipX = ws.x < 0;
                it.flipY = ws.y < 0;
                it.color = clampColor(s->color);
                it.group = s->group.empty() ? nullptr : &s->group;
                const float hw = fs.x * std::fabs(ws.x) / 2, hh = fs.y * std::fabs(ws.y) / 2;
                it.backdrop = std::fmod(rot, 360.f) == 0 && wp.x - hw <= -Camera::kDesignWidth / 2 &&
                              wp.x + hw >= Camera::kDesignWidth / 2 && wp.y - hh <= -Camera::kDesignHeight / 2 &&
                              wp.y + hh >= Camera::kDesignHeight / 2;
                const std::string& collection = before ? before->first : s->collection;
                const std::string& frame = before ? before->second : s->frame;
                bool placed = art->fullW == 0 || placePart(it, *art, sw, sh);
                // the part for a new screen being made in the background: the old one where it lies meanwhile
                if (!placed && rescaled_ && !sprites_.find(assets, collection, frame, scale))
                    placed = placePart(it, *art, sw, sh, false);
                if (!placed) {
                    // drawn otherwise than the part was made for: the whole frame
                    art = &sprites_.get(assets, collection, frame, scale, false, false, true);
                    if (!art->texture) it.color.a = 0;  // nothing to draw
                    it.texture = art->texture;
                    it.surface = art->surface;
                    it.opaque = art->opaque;
                }
                it.exact = std::fmod(rot, 360.f) == 0 && !it.flipX && !it.flipY && std::fabs(it.w - float(art->w)) < 0.5f &&
                           std::fabs(it.h - float(art->h)) < 0.5f;
                if (!s->mask.empty()) {
                    if (it.color.a > 0) maskItems_[s->mask].push_back(it);
                } else if (it.color.a > 0 && visible(it)) {
                    items_.push_back(it);
                }
            }
        }
        if (tx && ws.x != 0 && ws.y != 0) {
            int w = 0, h = 0;
            int px = int(std::lround(tx->size * ppu * std::fabs(ws.y)));
            SDL_Texture* t = texts_.get(tx->text, px, w, h);
            // A line too long for its room (a long word in another language) is set smaller, not squeezed: the
            // type's widths grow almost in proportion to its size, so a second try at most.
            const float room = tx->maxWidth * ppu * std::fabs(ws.y);
            for (int tries = 0; t && tx->maxWidth > 0 && float(w) > room && px > 1 && tries < 2; ++tries) {
                px = std::max(1, std::min(px - 1, int(std::floor(float(px) * room / float(w)))));
                t = texts_.get(tx->text, px, w, h);
            }
            if (t) {
                Item it;
                it.order = tx->order;
                it.z = wp.z;
                it.serial = o->serial();
                it.sub = 1;
                it.texture = t;
                it.cx = c.x;
                it.cy = c.y;
                it.w = float(w) * std::fabs(ws.x) / std::fabs(ws.y);
                it.h = float(h);
                if (tx->alignLeft) it.cx += it.w / 2;
                it.angle = -rot;
                it.flipX = ws.x < 0;
                it.flipY = ws.y < 0;
                it.color = clampColor(tx->color);
                if (it.color.a > 0 && visible(it)) items_.push_back(it);
            }
        }
        if (ps && !ps->particles.empty()) {
            const auto& st = ps->settings;
            // a missing frame was reported once, when the scene was read
            const auto& entry = sprites_.get(assets, st.collection, st.frame, scale, false, rescaled_ != nullptr);
            if (!entry.texture) continue;
            Vec2 fs = assets.frameSize(st.collection, st.frame);
            if (fs.x <= 0 || fs.y <= 0) fs = {float(entry.w), float(entry.h)};
            float longest = std::max(fs.x, fs.y);
            Color base = clampColor(st.color);
            int sub = 2;
            for (const Particle& p : ps->particles) {
                float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
                float size = st.sizeStart + (st.sizeEnd - st.sizeStart) * t;
                if (size <= 0) continue;
                Item it;
                it.order = st.order;
                it.z = p.pos.z;
                it.serial = o->serial();
                it.sub = sub++;
                it.texture = entry.texture;
                it.surface = entry.surface;
                it.particle = true;
                it.stale = entry.scale > 0 && entry.scale != scale;
                Vec2 pc = cam.worldToScreen(p.pos);
                it.cx = pc.x;
                it.cy = pc.y;
                it.w = fs.x / longest * size * ppu;
                it.h = fs.y / longest * size * ppu;
                it.angle = -p.rot;
                it.color = base;
                if (st.fade) it.color.a *= 1 - t;
                if (it.color.a > 0 && visible(it)) items_.push_back(it);
            }
        }
    }
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.sub < b.sub;
    });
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
    // The GPU path's group picture is only as large as the run (a bitten cake, not the screen), its top left at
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
        // bitten cake mostly stands still.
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
        SDL_SetRenderTarget(r_, previous);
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
    SDL_SetRenderTarget(r_, previous);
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

void FrameRenderer::draw(Engine& e, float canvasDpi, const View& view) {
    texts_.lookForFontIn(e.assets().roots());
    prewarm(e, view);
    for (auto it = swapping_.begin(); it != swapping_.end();)
        it = sprites_.adopt(*it->second, kUploadMsPerFrame) ? swapping_.erase(it) : std::next(it);
    if (view.prewarm) uploadSome(e);
    if (art_ == ArtLoading::lazy && view.prewarm && !view.include) {
        // What this picture shows and is not rasterised yet: on several threads at once.
        FrameList shown;
        for (Object* o : e.allObjects()) {
            if (o->destroyed() || !o->activeInHierarchy()) continue;
            if (Sprite* sp = o->sprite(); sp && !sp->frame.empty() && sp->color.a > 0)
                shown.emplace_back(sp->collection, sp->frame);
            if (ParticleSystem* ps = o->particles(); ps && !ps->particles.empty())
                shown.emplace_back(ps->settings.collection, ps->settings.frame);
        }
        sprites_.prefetch(e.assets(), shown, scale_);
    }
    texts_.trim();
    ++drawCount_;
    Color bg = e.background();
    SDL_SetRenderDrawColor(r_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderClear(r_);
    collect(e, view);
    if (masks_ == MaskPath::gpu) chooseFiltering();
    // Off stage only the backdrops show: whatever waits outside the design area stays unseen on any screen shape.
    const Camera& cam = view.camera ? *view.camera : e.camera();
    Vec2 tl = cam.worldToScreen({-Camera::kDesignWidth / 2, Camera::kDesignHeight / 2, 0});
    Vec2 br = cam.worldToScreen({Camera::kDesignWidth / 2, -Camera::kDesignHeight / 2, 0});
    const SDL_Rect stage{int(std::lround(tl.x)), int(std::lround(tl.y)), int(std::lround(br.x - tl.x)),
                         int(std::lround(br.y - tl.y))};
    const SDL_Rect screen{0, 0, cam.screenWidth(), cam.screenHeight()};
    int clipped = -1;
    auto clip = [&](bool on) {
        if (int(on) == clipped) return;
        SDL_RenderSetClipRect(r_, on ? &stage : nullptr);
        clipped = int(on);
    };
    for (std::size_t i = 0; i < items_.size();) {
        clip(!items_[i].backdrop);
        const std::string* g = items_[i].group;
        auto m = g ? maskItems_.find(*g) : maskItems_.end();
        if (m == maskItems_.end() || m->second.empty()) {
            drawItem(items_[i], items_[i].texture, items_[i].backdrop && !g ? &screen : nullptr);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < items_.size() && items_[j].group && *items_[j].group == *g) ++j;
        drawGroupRun(i, j, *g);
        i = j;
    }
    clip(false);
    trimTransformed();
    if (view.overlays && !e.overlays().empty()) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r_, &ow, &oh);
        SdlCanvas canvas(r_, texts_, ow, oh, canvasDpi);
        for (Overlay* o : std::vector<Overlay*>(e.overlays())) o->draw(canvas);
    }
}

}  // namespace eng::sdl
