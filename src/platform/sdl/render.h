// Internal to the SDL backends: draws an engine's frame onto any SDL_Renderer (a window's GPU renderer, or the
// software renderer over a surface for screenshots). Not for game code: it includes SDL.
// Needs SDL and the engine; offers FrameRenderer, and through the headers it includes the art's other parts.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/raster_jobs.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/svg.h"
#include "platform/sdl/transform.h"

namespace eng::sdl {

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
    void takeAhead(std::unique_ptr<RasterJobs> jobs) {
        retired_.add(std::move(ahead_));
        ahead_ = std::move(jobs);
    }
    // Starts rasterising the current scene's frames at the camera's present scale, before any renderer exists.
    static std::unique_ptr<RasterJobs> rasteriseAhead(Engine& e);
    // Whether some of that art is still being drawn by the page (the browser).
    bool aheadPending();
    // Background, scene and overlays onto the renderer's current target, at the camera's screen size.
    void draw(Engine& e, float canvasDpi, const View& view = {});
    // The whole frame as draw() makes it, unless it would look as the last whole frame drawn did: true when it
    // drew (the caller presents), false when the screen may keep the picture it has.
    bool drawIfChanged(Engine& e, float canvasDpi);
    // The next drawIfChanged() draws, changed or not (the window was uncovered, shown again or resized).
    void forgetShown() { shown_.valid = false; }
    MaskPath maskPath() const { return masks_; }
    // Drops every sprite texture (another engine, perhaps with other art, draws next); keeps the screen buffers.
    void forgetArt();
    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }
    // Whether a renderer can run the GPU mask path (target textures and the custom blend modes).
    static bool supportsGpuMasks(SDL_Renderer* r);
    // The parts of the screen the last drawIfChanged() drew again (0: all of it, or nothing).
    std::size_t partsDrawn() const { return partsDrawn_; }
    // Masks drawn into the software path's mask picture so far: each once, not once a frame.
    std::uint64_t maskStamps() const { return maskStamps_; }
    // Whether the current scene's art is still being made again at a new screen size (its old art drawn meanwhile).
    bool remakingArt() const { return rescaled_ != nullptr; }
    // Whether the art of the scene named as coming next is being made.
    bool preparingNext() const { return next_ != nullptr; }
    // Whether a scene's art is all made and taken up (the scene a load waits for, or the one named as coming
    // next): entering it then has no picture to wait for. Always, when art is made as it is drawn.
    bool readyFor(std::string_view scene) const;
    // The GPU path's picture masked groups are drawn in (null until a masked group is drawn).
    SDL_Texture* groupPicture() const { return masks_ == MaskPath::gpu ? groupTarget_ : nullptr; }

private:
    struct Item;
    // One call the overlays made on their canvas, kept to be compared with the next frame's and played back.
    struct CanvasOp {
        enum class Kind { fill, stroke, circle, text } kind;
        float x = 0, y = 0, w = 0, h = 0, t = 0;
        Color color{};
        std::string text{};
        friend bool operator==(const CanvasOp&, const CanvasOp&) = default;
    };
    class RecordingCanvas;
    // What one frame shows, beyond its items: compared as a whole with the last frame drawn.
    struct Look {
        int w = 0, h = 0, canvasW = 0, canvasH = 0;
        float dpi = 0;
        Color background{};
        SDL_Rect stage{};
        std::vector<CanvasOp> overlay;
    };
    // The last whole frame drawn (a window's, at its own camera: other views are pictures, not screens).
    struct Shown {
        bool valid = false;
        Look look;
        std::vector<Item> items;
        std::vector<std::string> groups;  // each item's group, by name: the objects named by `group` may be gone
        std::vector<std::pair<std::string, std::vector<Item>>> masks;
    };
    // Everything a frame needs before its first pixel: art made or taken up, items collected, overlays recorded.
    void prepare(Engine& e, float canvasDpi, const View& view);
    // `within`: only that part of the screen (the rest keeps what the screen's picture has).
    void paint(const View& view, const SDL_Rect* within = nullptr);
    // The screen pixels an item may touch (turned, filtered, rounded to whole pixels).
    static SDL_Rect bounds(const Item& it);
    // The parts of the screen that changed since the last whole frame drawn; false when it is all to draw again.
    bool changedAreas(std::vector<SDL_Rect>& areas) const;
    bool ensureScreenPicture(int w, int h);
    bool sameSetting() const;
    bool looksAsShown() const;
    static bool looksTheSame(const Item& a, const Item& b);
    static bool allLookTheSame(const std::vector<Item>& now, const std::vector<Item>& before);
    void keepShown();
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
    // The scene whose art is made ahead: the one a load waits for, else the one named as coming next.
    static std::string_view comingNext(Engine& e);
    // The art a sprite shows this frame. `before`: set when that is still the frame it showed earlier.
    const SpriteCache::Entry& spriteArt(const Assets& a, std::uint64_t serial, const Sprite& s, float scale,
                                        const std::pair<std::string, std::string>*& before, bool orOtherScale);
    static constexpr double kUploadMsPerFrame = 2;
    std::size_t partsDrawn_ = 0;
    // Places an item on the part of its frame that was made; false when that part does not cover what shows.
    // `mustCover` false: placed all the same (a stand-in while the part for a new view is made).
    static bool placePart(Item& it, const SpriteCache::Entry& part, float screenW, float screenH, bool mustCover = true);
    void drawGroupRun(std::size_t begin, std::size_t end, const std::string& group);
    bool ensureTargets(int w, int h);
    void backTo(SDL_Texture* target);

    SDL_Renderer* r_;
    MaskPath masks_;
    ArtLoading art_;
    SpriteCache sprites_;
    // Job lists no longer wanted whose helpers may still be busy (the drawing thread never waits for them).
    // Before the lists themselves: destroyed after them, when they have been handed over.
    RetiredJobs retired_;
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
    Look look_;
    Shown shown_;
    // A window's picture, kept between frames so that only what changed is drawn into it, then shown whole.
    SDL_Texture* screenPicture_ = nullptr;
    int screenW_ = 0, screenH_ = 0;
    bool pictureCurrent_ = false;  // it holds the last frame drawn
    std::optional<SDL_Rect> clipNow_;  // what paint() clips to now: a picture drawn into elsewhere goes back to it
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

// Draws the engine's frame with the software renderer into a surface of the camera's screen size, or says why it
// cannot. The surface is renderHeadless's own, not the caller's to free: kept and reused by the next call (valid
// until then). The art is rasterised as it is first drawn unless `art` says eager (as a window's software renderer
// draws).
Result<SDL_Surface*> renderHeadless(Engine& e, ArtLoading art = ArtLoading::lazy);
// Drops the surface and textures renderHeadless keeps.
void releaseHeadless();
// Tests: the masks renderHeadless's renderer has stamped so far.
std::uint64_t headlessMaskStamps();
// Whether renderHeadless's renderer has a scene's art made and taken up (FrameRenderer::readyFor); true before
// its first picture. For a host that draws every frame through it and holds loads as a window does.
bool headlessReadyFor(std::string_view scene);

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
