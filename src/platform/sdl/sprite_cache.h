// Sprite frames as textures of one renderer, per file, pixel size and part shown. Needs SDL, the engine's
// assets and camera, and the raster jobs it takes textures from; offers SpriteCache.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/sdl/raster_jobs.h"

namespace eng::sdl {

using FrameList = std::vector<std::pair<std::string, std::string>>;  // (collection, frame)

// Sprite frames rasterised from SVG, per file and pixel size; textures belong to one renderer.
class SpriteCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null: missing or broken (reported once)
        SDL_Surface* surface = nullptr;  // the pixels, kept for the software renderer's transform cache (on the
                                         // software renderer itself a view of the texture's pixels: one copy)
        bool opaque = false;             // no transparent pixel at all (drawn without blending when it can)
        int w = 0, h = 0;
        float scale = 0;                 // texture pixels per SVG pixel
        // Only this part of the frame was made (fullW 0: all of it), the rest being off screen.
        int cropX = 0, cropY = 0, fullW = 0, fullH = 0;
        std::array<float, 4> cutFor{};   // the world shown when the part was chosen (see cropTo)
    };
    SpriteCache(SDL_Renderer* r, bool keepSurfaces);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The frame at `scale` texture pixels per SVG pixel. A frame with no file is reported only when
    // `reportMissing` (sprite frames are checked by the scene loader already; particle frames are not).
    // `orOtherScale`: the same picture made at another scale, when there is one, rather than rasterising it now
    // (the screen changed size and its art at the new size is still being made). `whole`: all of it, even where
    // cropTo() would make only a part.
    const Entry& get(const Assets& assets, const std::string& collection, const std::string& frame, float scale,
                     bool reportMissing, bool orOtherScale = false, bool whole = false);
    // From now on, a frame larger than what this camera shows is made only over the part it shows when drawn
    // unscaled and unturned where placeFrames() said: the backgrounds, much of which is never seen. Null: all of
    // every frame. True when that changes what is shown (a banner came, the window was resized).
    bool cropTo(const Camera* camera);
    const std::optional<std::array<float, 4>>& view() const { return view_; }
    // Where frames are drawn (world centre); `keep`: adds to what was said before, which stays as it was.
    void placeFrames(const Engine::FramePlaces& places, bool keep);
    // Rasterises the frames not cached yet on several threads at once (entering a scene); textures are made
    // on the calling thread.
    void prefetch(const Assets& assets, const FrameList& frames, float scale);
    // The jobs that would rasterise these frames (those not cached, once each), not started.
    std::vector<std::unique_ptr<RasterJobs::Job>> plan(const Assets& assets, const FrameList& frames, float scale) const;
    // Makes the textures of jobs started earlier, in order, waiting for each in turn; with a budget, only those
    // already done and only for about that long. True once every job is taken.
    bool adopt(RasterJobs& jobs, double budgetMs = -1);
    // The frame if it is made already (nothing is rasterised); null otherwise.
    const Entry* find(const Assets& assets, const std::string& collection, const std::string& frame,
                      float scale) const;
    // A new scene: keeps the textures of these frames at this scale only. `dropping` hears of each texture just
    // before it goes.
    void retainOnly(const Assets& assets, const FrameList& frames, float scale,
                    const std::function<void(SDL_Texture*)>& dropping = {});
    // Forgets textures made at any other scale, and parts chosen for another view (the screen changed size or
    // shape); `dropping` as for retainOnly.
    void keepOnly(float scale, const std::function<void(SDL_Texture*)>& dropping = {});
    std::size_t size() const { return entries_.size(); }
    // Pictures get() rasterised on the calling thread (a frame waited for them), not made in the background.
    std::uint64_t madeWhileDrawing() const { return madeWhileDrawing_; }
    void clear();

private:
    void destroy(Entry& e);
    Entry finish(SDL_Surface* s, bool opaque, const std::string& err, const std::string& collection, const std::string& frame,
                 const std::string& path, SDL_Texture* made = nullptr);
    bool uploadsInBands(const SDL_Surface* s) const;
    std::vector<Uint32> formats_;  // the renderer's texture formats
    struct Want {
        std::string key, path;
        int w = 0, h = 0;
        SDL_Rect crop{};
        std::array<float, 4> view{};
    };
    // What making the frame means: its file, size, part and cache key; none for a frame without a file.
    std::optional<Want> want(const Assets& assets, const std::string& collection, const std::string& frame,
                             float scale, bool whole = false) const;
    SDL_Renderer* r_;
    bool keepSurfaces_;
    bool shareWithTexture_ = false;  // the software renderer: the surface is a view of the texture's own pixels
    std::map<std::string, Entry> entries_;  // "path@scale[#part]" (or "collection/frame" for missing files)
    std::optional<std::array<float, 4>> view_;  // the world a camera shows: left, bottom, right, top
    Engine::FramePlaces placed_;
    std::uint64_t madeWhileDrawing_ = 0;
};

}  // namespace eng::sdl
