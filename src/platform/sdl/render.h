// Internal to the SDL backends: draws an engine's frame onto any SDL_Renderer (a window's GPU renderer, or the
// software renderer over a surface for screenshots). Not for game code: it includes SDL.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/sdl/text.h"

namespace eng::sdl {

using FrameList = std::vector<std::pair<std::string, std::string>>;  // (collection, frame)

// Sprite frames being rasterised on worker threads (entering a scene, or ahead of need while the window opens);
// a SpriteCache makes their textures, in order, as the pixels arrive.
class RasterJobs {
public:
    struct Job {
        std::string key, path, collection, frame;
        int w = 0, h = 0;     // the whole frame's size
        float scale = 0;
        SDL_Rect crop{};      // the part of it made (w 0: all of it)
        std::array<float, 4> view{};  // the world shown when the part was chosen
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        std::string err;
        SDL_Texture* texture = nullptr;  // being uploaded a band at a time
        int uploadedRows = 0;
        std::atomic<bool> claimed{false};  // a thread is making it (a helper, or the one that wants it now)
        std::atomic<bool> done{false};
        std::atomic<int> made{0};  // times rasterised: once, however the threads meet (the tests check)
        int page = 0;  // the browser: the page's own picture of it, on its way (an id of the page's)
    };
    // Starts rasterising at once. `argb`: ARGB8888 surfaces (the software renderer reads them) rather than the
    // rasteriser's own layout. `behindFrames`: art wanted later, made at a low priority so that the frames being
    // drawn meanwhile (the driver's own threads, on a software GL) are not kept waiting for a processor, and only
    // a little ahead of the uploads: its pixels waiting for their textures are the process's peak otherwise.
    RasterJobs(std::vector<std::unique_ptr<Job>> jobs, bool argb, bool behindFrames = false);
    ~RasterJobs();  // waits for the workers; frees what nobody took
    RasterJobs(const RasterJobs&) = delete;
    RasterJobs& operator=(const RasterJobs&) = delete;
    std::vector<std::unique_ptr<Job>>& jobs() { return jobs_; }
    // Waits until the job's pixels are there. A job no helper has started yet is rasterised here, at once: the
    // caller would only wait for the helpers to get round to it.
    void waitFor(Job& j);
    // Whether taking the job's result now would not wait for a helper: its pixels are there, or rasterised on the
    // spot. A picture the page draws is taken here when it has arrived.
    bool ready(Job& j);
    // The browser: every job is drawn by the page's own SVG renderer, between frames (there are no helper threads,
    // and it is many times faster than rasterising here); a job wanted before the page is done is rasterised here.
    void handToPage();
    // Jobs whose result a SpriteCache has taken, from the front.
    std::size_t taken() const { return taken_; }
    void tookOne();
    // Art wanted later: besides the next picture to be taken (which always goes ahead), at most about this many
    // pixels rasterised and not yet taken (or one picture, when a single picture is larger).
    static constexpr std::size_t kWaitingPixelsBehindFrames = 256u * 1024;

private:
    void make(Job& j);  // on whichever thread claimed it
    std::vector<std::unique_ptr<Job>> jobs_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> threads_;
    bool argb_ = true;
    std::size_t taken_ = 0;  // guarded by mutex_ once there are workers
    std::size_t waitingPixels_ = 0, maxWaitingPixels_ = 0;  // 0: no limit
    std::vector<bool> counted_;  // jobs whose pixels are in waitingPixels_
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable room_;
};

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

// Rasterises an SVG file to a surface of the given size (0, 0: its own size), ARGB8888 unless `argb` is false
// (then the rasteriser's own 32-bit layout, alpha in the top byte); null and `error` set when it cannot be read.
// With `crop`, only that part of the picture at w x h.
SDL_Surface* rasteriseSvg(const std::string& path, int w, int h, std::string& error, bool argb = true,
                          const SDL_Rect* crop = nullptr);

// Scales, turns and mirrors a surface (bilinear, premultiplied while filtering) into a new one just large enough
// for the result; the frame's centre lands on the new surface's centre.
// `tint` (straight rgba, 0..255 each) is multiplied in, so drawing the copy needs no colour modulation.
SDL_Surface* transformSurface(SDL_Surface* src, int dw, int dh, float angleDeg, bool flipX, bool flipY,
                              const std::uint8_t tint[4]);

// Text rendered with the game's one font, cached per string and pixel height.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* r) : r_(r) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    // White text (tint it with colour mod); null when there is no font or nothing to draw.
    SDL_Texture* get(const std::string& s, int px, int& w, int& h);
    // The font is fonts/DejaVuSans.ttf in the first of the asset roots that has it; empty when none does.
    static constexpr const char* kFontFile = "DejaVuSans.ttf";
    static std::string fontPath(const std::vector<std::filesystem::path>& assetRoots);
    void lookForFontIn(const std::vector<std::filesystem::path>& assetRoots);  // before the first text
    void trim();  // between frames only: textures handed out earlier stay valid until then

private:
    struct Tex { SDL_Texture* t; int w, h; };
    SDL_Renderer* r_;
    std::unique_ptr<Font> font_;
    std::vector<std::filesystem::path> fontRoots_;
    bool fontTried_ = false;
    std::map<std::pair<std::string, int>, Tex> textures_;
};

// Overlay drawing in screen pixels.
class SdlCanvas : public Canvas {
public:
    SdlCanvas(SDL_Renderer* r, TextCache& text, int w, int h, float dpi) : r_(r), text_(text), w_(w), h_(h), dpi_(dpi) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    float dpi() const override { return dpi_; }
    void fillRect(float x, float y, float w, float h, Color c) override;
    void strokeRect(float x, float y, float w, float h, float thickness, Color c) override;
    void fillCircle(float cx, float cy, float r, Color c) override;
    void text(const std::string& s, float cx, float cy, float px, Color c) override;

private:
    void setColor(Color c);
    SDL_Renderer* r_;
    TextCache& text_;
    int w_, h_;
    float dpi_;
};

enum class MaskPath { gpu, cpu };
// eager: entering a scene rasterises every frame it can show, so no frame waits for art (a window);
// lazy: a frame is rasterised when first drawn, so only what is drawn takes memory (pictures without a display).
enum class ArtLoading { eager, lazy };

// What a draw shows. The default: the whole frame through the engine's camera, overlays on top.
struct DrawView {
    const Camera* camera = nullptr;                   // another camera (a photo at its own size)
    std::function<bool(const Object&)> include;       // only these objects and their children
    bool overlays = true;
    bool prewarm = true;                              // false: rasterise only what is drawn (one picture)
};

// Draws frames of one engine (or of several, one after the other) onto one renderer.
class FrameRenderer {
public:
    FrameRenderer(SDL_Renderer* r, MaskPath masks, ArtLoading art = ArtLoading::eager);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    using View = DrawView;
    // Rasterises every frame the current scene can show, when the scene or the screen density changed.
    void prewarm(Engine& e, const View& view = {});
    // Every frame the engine's current scene names: its objects' (hidden ones too), their animators', particles'.
    static FrameList sceneFrames(Engine& e);
    // Where the current scene's unscaled, unturned sprites show their frames.
    static Engine::FramePlaces framePlaces(Engine& e);
    // Frames already being rasterised for the current scene (started before this renderer existed): the next
    // prewarm takes what matches instead of rasterising it again.
    void takeAhead(std::unique_ptr<RasterJobs> jobs) { ahead_ = std::move(jobs); }
    // Starts rasterising the current scene's frames at the camera's present scale, before any renderer exists.
    static std::unique_ptr<RasterJobs> rasteriseAhead(Engine& e);
    // Whether some of that art is still being drawn by the page (the browser).
    bool aheadPending();
    // Background, scene and overlays onto the renderer's current target, at the camera's screen size.
    void draw(Engine& e, float canvasDpi, const View& view = {});
    MaskPath maskPath() const { return masks_; }
    // Drops every sprite texture (another engine, perhaps with other art, draws next); keeps the screen buffers.
    void forgetArt();
    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }
    // Whether a renderer can run the GPU mask path (target textures and the custom blend modes).
    static bool supportsGpuMasks(SDL_Renderer* r);
    // Masks drawn into the software path's mask picture so far: each once, not once a frame.
    std::uint64_t maskStamps() const { return maskStamps_; }
    // Whether the current scene's art is still being made again at a new screen size (its old art drawn meanwhile).
    bool remakingArt() const { return rescaled_ != nullptr; }
    // Whether the art of the scene named as coming next is being made.
    bool preparingNext() const { return next_ != nullptr; }
    // The GPU path's picture masked groups are drawn in (null until a masked group is drawn).
    SDL_Texture* groupPicture() const { return masks_ == MaskPath::gpu ? groupTarget_ : nullptr; }

private:
    struct Item;
    void collect(Engine& e, const View& view);
    // `screen`: a backdrop that ends short of the screen's edge is continued there by its edge rows and columns.
    void drawItem(const Item& it, SDL_Texture* tex, const SDL_Rect* screen = nullptr);
    void extendEdges(SDL_Texture* t, SDL_FRect d, const SDL_Rect& screen);
    void chooseFiltering();
    // Software renderer: a sprite already scaled and turned to this frame's size, so that drawing it is a plain
    // blit (the software renderer's own scaling and rotation cost tens of milliseconds a frame).
    SDL_Texture* transformed(const Item& it, int angleStep, int& w, int& h);
    void trimTransformed();
    void dropTransformed();
    // Whatever lets sprite textures go tells collectDropped() of each; dropTransformedOf() then lets their copies
    // go too (a texture's address is reused: no copy may outlive its source).
    std::function<void(SDL_Texture*)> collectDropped();
    void dropTransformedOf();
    void uploadSome(Engine& e);
    void dropTargets();
    void prepareNext(Engine& e);
    // Reads the file of the scene named as coming next, once per name.
    void readNext(Engine& e);
    // The art a sprite shows this frame. `before`: set when that is still the frame it showed earlier.
    const SpriteCache::Entry& spriteArt(const Assets& a, std::uint64_t serial, const Sprite& s, float scale,
                                        const std::pair<std::string, std::string>*& before, bool orOtherScale);
    static constexpr double kUploadMsPerFrame = 2;
    // Places an item on the part of its frame that was made; false when that part does not cover what shows.
    // `mustCover` false: placed all the same (a stand-in while the part for a new view is made).
    static bool placePart(Item& it, const SpriteCache::Entry& part, float screenW, float screenH, bool mustCover = true);
    void drawGroupRun(std::size_t begin, std::size_t end, const std::string& group);
    bool ensureTargets(int w, int h);

    SDL_Renderer* r_;
    MaskPath masks_;
    ArtLoading art_;
    SpriteCache sprites_;
    std::unique_ptr<RasterJobs> ahead_;
    std::unique_ptr<RasterJobs> next_;  // the scene the engine says comes next, rasterising in the background
    std::unique_ptr<RasterJobs> rescaled_;  // the current scene's art at a new screen size
    FrameList nextFrames_;                // what that scene's file names
    Engine::FramePlaces nextPlaces_;
    std::set<std::string> nextCollections_;
    std::string readName_;
    FrameList carried_;  // frames the last scene showed that the next one may show again
    // Frames the code swapped in that were not made yet, rasterising in the background (by cache key); the
    // sprite shows the frame it showed last (`lastShown_`, by object serial) until they are ready.
    std::map<std::string, std::unique_ptr<RasterJobs>> swapping_;
    std::map<std::uint64_t, std::pair<std::string, std::string>> lastShown_;
    std::string nextName_;
    float nextScale_ = 0;
    std::optional<std::array<float, 4>> nextView_;
    TextCache texts_;
    std::vector<Item> items_;
    std::map<std::string, std::vector<Item>> maskItems_;
    SDL_Texture* groupTarget_ = nullptr;
    SDL_Texture* maskTarget_ = nullptr;
    SDL_Texture* stream_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    std::vector<std::uint32_t> groupPixels_, maskPixels_;
    // The software path keeps its mask picture across frames: every bite is stamped into it once, so that
    // thousands of bites cost a frame what a few do. Redrawn whole only when an earlier mask changed. The GPU path
    // keeps the masked group's picture, as long as its sprites and masks are the same.
    struct Stamp {
        SDL_Texture* texture;
        float cx, cy, w, h, angle, alpha;
        bool flipX, flipY;
        float r, g, b;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    std::string stampedGroup_;
    std::vector<Stamp> stamped_;
    SDL_Rect stampedBox_{};
    bool stampsValid_ = false;
    std::uint64_t maskStamps_ = 0;
    struct Transformed { SDL_Texture* texture; int w, h; std::uint64_t used; };
    using TransformKey = std::tuple<SDL_Texture*, int, int, int, int, std::uint32_t>;
    std::map<TransformKey, Transformed> transformed_;
    std::set<SDL_Texture*> dropped_;  // sprite textures gone since the last dropTransformedOf()
    std::deque<TransformKey> transformedOrder_;  // oldest first
    std::size_t transformedPixels_ = 0;
    std::uint64_t drawCount_ = 0;
    std::uint64_t enteredAt_ = 0;  // drawCount_ when the scene was entered
    std::uint32_t generation_ = 0;
    float scale_ = 0;
    const Engine* engine_ = nullptr;
};

// Draws the engine's frame with the software renderer into a surface of the camera's screen size (kept and
// reused by the next call; valid until then). Null and `error` set when it cannot.
// The art is rasterised as it is first drawn unless `art` says eager (as a window's software renderer draws).
SDL_Surface* renderHeadless(Engine& e, std::string& error, ArtLoading art = ArtLoading::lazy);
// Drops the surface and textures renderHeadless keeps.
void releaseHeadless();
// Tests: the masks renderHeadless's renderer has stamped so far.
std::uint64_t headlessMaskStamps();

class Window;
// Tests: draws the engine's frame in the window (its own renderer, GPU or not) and reads it back as ARGB8888
// rows, without presenting. Returns the renderer's name ("opengl", "software", ...), empty on failure.
struct WindowAccess {
    static std::string drawAndRead(Window& w, std::vector<std::uint32_t>& pixels, int& width, int& height);
    static FrameRenderer& frames(Window& w);
};

// Process-wide SDL pieces the headless paths need (the font library, the PNG writer).
void initLibraries();

}  // namespace eng::sdl
