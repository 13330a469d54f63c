// How the renderer comes by its art: eagerly for a window (what the scene names, and only the part of a big
// backdrop that shows), lazily for pictures without a display, one copy of the pixels on the software renderer,
// art rasterised ahead (while the window opens) only used at its own size, art made again in the background when
// the screen changes size, and which pictures count as opaque.
#include <gtest/gtest.h>

#include "platform/scene/object.h"
#include "platform/sdl/render_support.h"

using namespace rendertest;

namespace {

// A scene folder's engine: its scenes, its art, no log.
eng::EngineConfig configFor(const std::filesystem::path& dir) {
    eng::EngineConfig cfg;
    cfg.sceneDir = dir;
    cfg.assetRoots = {dir / "art"};
    cfg.quietLog = true;
    return cfg;
}

// A software renderer on a surface of its own, with a FrameRenderer of the given kind.
struct Canvas {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<eng::sdl::FrameRenderer> frames;
    Canvas(int w, int h, eng::sdl::ArtLoading art)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          frames(std::make_unique<eng::sdl::FrameRenderer>(renderer, eng::sdl::MaskPath::cpu, art)) {}
    ~Canvas() {
        frames.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* draw(eng::Engine& e) {
        frames->draw(e, 160);
        SDL_RenderFlush(renderer);
        return surface;
    }
};

}  // namespace

// A window holds the frames a scene names, not whole collections; a frame the code swaps in is made in the
// background while the sprite goes on showing its last frame (never blank, no frame waiting for it).
TEST(ArtLoading, LazyRasterisesWhatIsDrawnEagerWhatTheSceneNamesAndSwapsInTheRest) {
    Scene s(sprite("A", "red"));
    ASSERT_TRUE(s.opened());
    ASSERT_GT(s.e().assets().frames("shapes").size(), 3u);
    for (auto art : {eng::sdl::ArtLoading::lazy, eng::sdl::ArtLoading::eager}) {
        const bool lazy = art == eng::sdl::ArtLoading::lazy;
        SCOPED_TRACE(lazy ? "lazy" : "eager");
        s.e().findAny("A")->sprite()->setFrame("red");
        Canvas c(1280, 720, art);
        SDL_Surface* picture = c.draw(s.e());
        EXPECT_TRUE(near(pixel(picture, 640, 360), kRed)) << pixel(picture, 640, 360);
        EXPECT_EQ(c.frames->sprites().size(), 1u) << "only the frame the scene names";
        s.e().findAny("A")->sprite()->setFrame("blue");
        picture = c.draw(s.e());
        if (lazy) {
            EXPECT_TRUE(near(pixel(picture, 640, 360), kBlue)) << "rasterised as it is drawn";
        } else {
            EXPECT_TRUE(near(pixel(picture, 640, 360), kRed)) << "the last frame until the new one is made";
            for (int i = 0; i < 500 && !near(pixel(picture, 640, 360), kBlue); ++i) {
                SDL_Delay(2);
                picture = c.draw(s.e());
            }
            EXPECT_TRUE(near(pixel(picture, 640, 360), kBlue)) << pixel(picture, 640, 360);
        }
        EXPECT_EQ(c.frames->sprites().size(), 2u);
    }
}

TEST(ArtLoading, TheSoftwareRendererKeepsOneCopyOfEachFrame) {
    Scene s(sprite("A", "red", "\"scale\": [1.5, 1.5, 1], \"rotation\": 30"));
    ASSERT_TRUE(s.opened());
    Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
    SDL_Surface* picture = c.draw(s.e());
    EXPECT_TRUE(near(pixel(picture, 640, 360), kRed)) << "a turned, scaled copy made from the pixels";
    const auto& entry = c.frames->sprites().get(s.e().assets(), "shapes", "red", 1.0f, false);
    ASSERT_NE(entry.texture, nullptr);
    ASSERT_NE(entry.surface, nullptr);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(entry.texture, nullptr, &pixels, &pitch), 0);
    SDL_UnlockTexture(entry.texture);
    EXPECT_EQ(pixels, entry.surface->pixels) << "the pixels the copies are made from are the texture's own";
    EXPECT_EQ(pitch, entry.surface->pitch);
}

// The first scene's art is rasterised before the window exists, at the size the window will most likely have;
// a window that comes up at another size must not show that art stretched.
TEST(ArtLoading, ArtRasterisedAheadIsUsedOnlyAtItsOwnSize) {
    for (int size : {1, 2}) {
        SCOPED_TRACE(size);
        Scene s(sprite("A", "green-left"));
        ASSERT_TRUE(s.opened());
        auto ahead = eng::sdl::FrameRenderer::rasteriseAhead(s.e());  // at 1280 x 720
        ASSERT_FALSE(ahead->jobs().empty());
        s.e().camera().setScreen(1280 * size, 720 * size);
        Canvas c(1280 * size, 720 * size, eng::sdl::ArtLoading::eager);
        c.frames->takeAhead(std::move(ahead));
        SDL_Surface* picture = c.draw(s.e());
        const int cx = 640 * size, cy = 360 * size;
        EXPECT_TRUE(near(pixel(picture, cx - 2, cy), kGreen, 2)) << pixel(picture, cx - 2, cy);
        EXPECT_TRUE(near(pixel(picture, cx - 1, cy), kGreen, 2)) << "a hard edge, not a stretched one";
        EXPECT_TRUE(near(pixel(picture, cx, cy), kBlack, 2)) << pixel(picture, cx, cy);
        EXPECT_TRUE(near(pixel(picture, cx + 1, cy), kBlack, 2));
    }
}

namespace {

// Two scenes on art of their own: "A" shows one/a (red), "B" shows two/b (blue).
struct TwoScenes {
    testsupport::SceneFolder dir{
        {"A", R"({"objects": [{"name": "S", "sprite": {"collection": "one", "frame": "a"}}]})"},
        {"B", R"({"objects": [{"name": "S", "sprite": {"collection": "two", "frame": "b"}}]})"}};
    std::unique_ptr<eng::Engine> engine;
    TwoScenes() {
        for (const char* d : {"art", "art/sprites", "art/sprites/one", "art/sprites/two"})
            std::filesystem::create_directories(dir.path() / d);
        auto square = [](const char* fill) {
            return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)") +
                   "<rect width=\"100\" height=\"100\" fill=\"" + fill + "\"/></svg>";
        };
        dir.write("art/sprites/one/a.svg", square("#ff0000"));
        dir.write("art/sprites/one/a2.svg", square("#ff0000"));
        dir.write("art/sprites/two/b.svg", square("#0000ff"));
        engine = std::make_unique<eng::Engine>(configFor(dir.path()));
    }
};

}  // namespace

// Between two scenes a window shows no pause for art: the scene named as coming next is rasterised while the
// current one plays; once it is entered, only its own art stays.
TEST(ArtLoading, AWindowGetsTheNextScenesArtReadyAndKeepsOnlyTheScenesOwn) {
    TwoScenes t;
    eng::Engine& e = *t.engine;
    ASSERT_TRUE(e.loadSceneNow("A"));
    Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
    c.draw(e);
    EXPECT_EQ(c.frames->sprites().size(), 1u) << "A's named frame, not its whole collection";
    e.prepareScene("B");
    for (int i = 0; i < 500 && c.frames->sprites().size() < 2; ++i) {
        c.draw(e);
        SDL_Delay(2);
    }
    EXPECT_EQ(c.frames->sprites().size(), 2u) << "B's art made while A still shows";
    ASSERT_TRUE(e.loadSceneNow("B"));
    EXPECT_EQ(e.sceneToPrepare(), "") << "a hint lasts one load";
    SDL_Surface* picture = c.draw(e);
    EXPECT_TRUE(near(pixel(picture, 640, 360), kBlue)) << pixel(picture, 640, 360);
    EXPECT_EQ(c.frames->sprites().size(), 1u) << "A's art gone";
}

// A scene asked for without a hint comes once its art is made and taken up, the scene before showing meanwhile:
// the frame it is entered in has no picture to wait for.
TEST(ArtLoading, AWindowHoldsASceneAskedForUntilItsArtIsThere) {
    TwoScenes t;
    eng::Engine& e = *t.engine;
    ASSERT_TRUE(e.loadSceneNow("A"));
    Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
    e.setLoadGate([&](std::string_view scene) { return c.frames->readyFor(scene); });
    c.draw(e);
    e.loadScene("B");
    int held = 0;
    for (; held < 500; ++held) {
        e.tick(1.0 / 60);
        if (e.currentSceneName() == "B") break;
        SDL_Surface* picture = c.draw(e);
        ASSERT_TRUE(near(pixel(picture, 640, 360), kRed)) << "A shows while B's art is made";
        SDL_Delay(1);
    }
    ASSERT_EQ(e.currentSceneName(), "B");
    EXPECT_GE(held, 1) << "its art was not there when it was asked for";
    EXPECT_LE(held, eng::Engine::kMaxHeldFrames);
    EXPECT_NE(c.frames->sprites().find(e.assets(), "two", "b", 1.0f), nullptr) << "made before B came";
}

// The frame a scene is entered in makes that scene's art only: the next scene's is started from the frame after.
TEST(ArtLoading, TheNextScenesArtIsStartedAfterTheFrameASceneIsEnteredIn) {
    TwoScenes t;
    t.dir.write("C.json", R"({"objects": [{"name": "S", "sprite": {"collection": "three", "frame": "c"}}]})");
    t.dir.write("build.json", R"({"scenes": ["A", "B", "C"]})");
    std::filesystem::create_directories(t.dir.path() / "art/sprites/three");
    t.dir.write("art/sprites/three/c.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#00ff00"/></svg>)");
    eng::Engine e(configFor(t.dir.path()));
    ASSERT_TRUE(e.loadSceneNow("A"));
    Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
    c.draw(e);
    ASSERT_TRUE(e.loadSceneNow("B"));
    e.prepareScene("C");
    c.draw(e);
    EXPECT_FALSE(c.frames->preparingNext()) << "started in the frame B is entered in";
    EXPECT_EQ(c.frames->sprites().find(e.assets(), "three", "c", 1.0f), nullptr);
    c.draw(e);
    for (int i = 0; i < 500 && !c.frames->sprites().find(e.assets(), "three", "c", 1.0f); ++i) {
        SDL_Delay(2);
        c.draw(e);
    }
    EXPECT_NE(c.frames->sprites().find(e.assets(), "three", "c", 1.0f), nullptr) << "C's art made while B shows";
}

// Art wanted later (the next scene's) is rasterised only a little ahead of its uploads, so that its pixels waiting
// for their textures are not the process's peak; art wanted now is rasterised all at once. Taking what is made lets
// the rest go ahead.
TEST(ArtLoading, ArtWantedLaterIsMadeOnlyALittleAheadOfItsUploads) {
    if (!eng::kHelperThreads) GTEST_SKIP() << "no helper threads";
    Scene s(sprite("A", "red"));
    ASSERT_TRUE(s.opened());
    eng::sdl::FrameList frames;
    for (const auto& f : s.e().assets().frames("shapes")) frames.emplace_back("shapes", f);
    ASSERT_GE(frames.size(), 6u);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    const std::size_t allowed = eng::sdl::RasterJobs::kWaitingPixelsBehindFrames;
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "wanted later" : "wanted now");
        eng::sdl::SpriteCache cache(r, false);
        eng::sdl::RasterJobs jobs(cache.plan(s.e().assets(), frames, 6), false, later);
        auto& all = jobs.jobs();
        ASSERT_EQ(all.size(), frames.size());
        std::size_t largest = 0, total = 0;
        for (auto& j : all) {
            largest = std::max(largest, std::size_t(j->w) * std::size_t(j->h));
            total += std::size_t(j->w) * std::size_t(j->h);
        }
        // besides the next to be taken, the limit or one picture
        const std::size_t bound = largest + std::max(allowed, largest);
        ASSERT_GT(total, bound) << "more than may wait at once";
        // the workers are given time to make all they may
        std::size_t done = 0, waiting = 0;
        for (int i = 0, still = 0; i < 1000 && still < 50 && done < all.size(); ++i) {
            SDL_Delay(10);
            std::size_t n = 0;
            waiting = 0;
            for (auto& j : all)
                if (j->done.load()) ++n, waiting += std::size_t(j->w) * std::size_t(j->h);
            still = n == done ? still + 1 : 0;
            done = n;
        }
        if (later) {
            EXPECT_LE(waiting, bound) << done << " of " << all.size() << " made";
            EXPECT_LT(done, all.size());
        } else {
            EXPECT_EQ(done, all.size());
        }
        EXPECT_TRUE(cache.adopt(jobs));
        EXPECT_EQ(cache.size(), frames.size()) << "every picture made once the first are taken";
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

// A choice shown in one scene (a frame the code swapped in) is shown again by the scene after the loading
// screen: it stays through the loading screen that names that scene as coming next, and only then.
TEST(ArtLoading, WhatTheLastSceneShowedStaysForTheSceneNamedAsComingNext) {
    TwoScenes t;
    t.dir.write("C.json", R"({"objects": [{"name": "S", "sprite": {"collection": "one", "frame": "a"}}]})");
    t.dir.write("build.json", R"({"scenes": ["A", "B", "C"]})");
    for (bool hinted : {true, false}) {
        SCOPED_TRACE(hinted ? "C named as coming next" : "no hint");
        eng::Engine e(configFor(t.dir.path()));
        ASSERT_TRUE(e.loadSceneNow("A"));
        Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
        c.draw(e);
        e.findAny("S")->sprite()->setFrame("a2");
        for (int i = 0; i < 500 && !c.frames->sprites().find(e.assets(), "one", "a2", 1.0f); ++i) {
            c.draw(e);
            SDL_Delay(2);
        }
        c.draw(e);  // a2 shown
        ASSERT_TRUE(e.loadSceneNow("B"));
        if (hinted) e.prepareScene("C");
        c.draw(e);
        EXPECT_EQ(c.frames->sprites().find(e.assets(), "one", "a2", 1.0f) != nullptr, hinted);
    }
}

TEST(ArtLoading, PicturesWithoutADisplayKeepOnlyWhatTheSceneShows) {
    TwoScenes t;
    eng::Engine& e = *t.engine;
    ASSERT_TRUE(e.loadSceneNow("A"));
    Canvas c(1280, 720, eng::sdl::ArtLoading::lazy);
    c.draw(e);
    e.prepareScene("B");
    for (int i = 0; i < 20; ++i) c.draw(e);
    EXPECT_EQ(c.frames->sprites().size(), 1u) << "nothing made ahead";
    ASSERT_TRUE(e.loadSceneNow("B"));
    SDL_Surface* picture = c.draw(e);
    EXPECT_TRUE(near(pixel(picture, 640, 360), kBlue)) << pixel(picture, 640, 360);
    EXPECT_EQ(c.frames->sprites().size(), 1u) << "A's art gone";
}

// A banner that comes within a scene (or a window resized) changes the size art is drawn at. The art is made again
// in the background; until it is there the old art is drawn at the new size, upright or turned: never a blank
// frame, never one that waits for the rasteriser.
TEST(ArtLoading, ANewScreenSizeWithinASceneDrawsTheOldArtUntilTheNewIsMade) {
    testsupport::SceneFolder dir{{"A", R"({"background": [0, 0, 0], "objects": [
        {"name": "S", "sprite": {"collection": "one", "frame": "a"}},
        {"name": "T", "position": [3, 0, 0], "rotation": 30, "sprite": {"collection": "one", "frame": "a"}}]})"}};
    for (const char* d : {"art", "art/sprites", "art/sprites/one"}) std::filesystem::create_directories(dir.path() / d);
    auto square = [](const char* fill) {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)") +
               "<rect width=\"100\" height=\"100\" fill=\"" + fill + "\"/></svg>";
    };
    dir.write("art/sprites/one/a.svg", square("#ff0000"));
    eng::Engine e(configFor(dir.path()));
    ASSERT_TRUE(e.loadSceneNow("A"));
    Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
    EXPECT_TRUE(near(pixel(c.draw(e), 640, 360), kRed));
    // the file now draws blue: what shows says whether the art was made again
    dir.write("art/sprites/one/a.svg", square("#0000ff"));
    e.camera().setInsets({0, 80, 0, 0});  // 88.9 px a unit; the design area's centre moves up to (640, 320)
    const int tx = 640 + int(3 * 640.f / 7.2f);
    int frames = 0;
    for (; frames < 1000; ++frames) {
        SDL_Surface* p = c.draw(e);
        const bool old = c.frames->remakingArt();
        SCOPED_TRACE(frames);
        for (auto [x, y] : {std::pair{640, 320}, {640 + 41, 320}, {640, 320 - 41}, {tx, 320}})
            EXPECT_TRUE(near(pixel(p, x, y), old ? kRed : kBlue)) << x << "," << y << ": " << pixel(p, x, y);
        EXPECT_TRUE(near(pixel(p, 640 + 48, 320), kBlack)) << "drawn at the new size: " << pixel(p, 640 + 48, 320);
        if (!old) break;
        SDL_Delay(1);
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(c.frames->sprites().size(), 1u) << "the art at the old size is gone";
}

// A picture is drawn without blending when it has no see-through pixel. A solid drawing fitted to a size that is
// not a whole number of pixels (the screen at any size) is still opaque: its last, partly covered column or row is
// made solid. A see-through part is not.
TEST(ArtLoading, SolidArtIsOpaqueAtAnySize) {
    Scene s(sprite("A", "red"));
    ASSERT_TRUE(s.opened());
    Canvas c(1280, 720, eng::sdl::ArtLoading::lazy);
    struct Case { const char* frame; float scale; bool opaque; };
    // yellow-wide is 100 x 50: at 0.9306 it is fitted into 93 x 47 pixels, its last row half covered
    for (auto [frame, scale, opaque] : {Case{"red", 1.0f, true}, Case{"red", 0.8889f, true}, Case{"yellow-wide", 0.9306f, true},
                                        Case{"green-left", 1.0f, false}, Case{"green-left", 0.9306f, false}}) {
        SCOPED_TRACE(std::string(frame) + " at " + std::to_string(scale));
        const auto& entry = c.frames->sprites().get(s.e().assets(), "shapes", frame, scale, false);
        ASSERT_NE(entry.surface, nullptr);
        EXPECT_EQ(entry.opaque, opaque);
        if (!opaque) continue;
        const SDL_Surface* p = entry.surface;
        auto alpha = [p](int x, int y) {
            return static_cast<const Uint32*>(p->pixels)[std::size_t(y) * std::size_t(p->pitch) / 4 + std::size_t(x)] >> 24;
        };
        for (int y = 0; y < p->h; ++y) EXPECT_EQ(alpha(p->w - 1, y), 255u) << "last column, row " << y;
        for (int x = 0; x < p->w; ++x) EXPECT_EQ(alpha(x, p->h - 1), 255u) << "last row, column " << x;
    }
}

namespace {

// A backdrop far larger than any screen shows: bands of colour across and down, so that a part made from the
// wrong place of the picture shows.
struct BigBackdrop {
    testsupport::SceneFolder dir{
        {"A", R"({"objects": [{"name": "Bg", "position": [0, 1.4, 5], "sprite": {"collection": "bg", "frame": "big"}},
                              {"name": "S", "sprite": {"collection": "bg", "frame": "dot"}}]})"},
        {"Dot", R"({"objects": [{"name": "S", "sprite": {"collection": "bg", "frame": "dot"}}]})"}};
    std::unique_ptr<eng::Engine> engine;
    BigBackdrop() {
        for (const char* d : {"art", "art/sprites", "art/sprites/bg"}) std::filesystem::create_directories(dir.path() / d);
        std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2400" height="1600" viewBox="0 0 1200 800">)";
        const char* fills[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"};
        for (int i = 0; i < 12; ++i)
            svg += "<rect x=\"" + std::to_string(i * 100) + "\" y=\"0\" width=\"100\" height=\"800\" fill=\"" +
                   fills[i % 6] + "\"/>";
        for (int i = 0; i < 8; ++i)
            svg += "<rect x=\"0\" y=\"" + std::to_string(i * 100 + 40) + "\" width=\"1200\" height=\"20\" fill=\"#" +
                   std::string(i % 2 ? "000000" : "ffffff") + "\"/>";
        dir.write("art/sprites/bg/big.svg", svg + "</svg>");
        dir.write("art/sprites/bg/dot.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50"><rect width="50" height="50" fill="#808080"/></svg>)");
        engine = std::make_unique<eng::Engine>(configFor(dir.path()));
    }
};

// Pixels of two pictures of one size that differ by more than a filtering step, on a fine grid.
int differing(SDL_Surface* a, SDL_Surface* b, int tolerance = 8) {
    int n = 0;
    for (int y = 1; y < a->h; y += 3)
        for (int x = 1; x < a->w; x += 3)
            if (!near(pixel(a, x, y), pixel(b, x, y), tolerance)) ++n;
    return n;
}

}  // namespace

// A window makes only the part of a big backdrop that its screen shows, and draws exactly what the whole picture
// would draw, on every screen shape; one drawn elsewhere than it was made for is drawn whole.
TEST(ArtLoading, AWindowMakesOnlyTheSeenPartOfABigBackdrop) {
    BigBackdrop t;
    eng::Engine& e = *t.engine;
    ASSERT_TRUE(e.loadSceneNow("A"));
    for (auto [w, h] : {std::pair{1280, 720}, {1600, 720}, {960, 720}, {720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        e.findAny("Bg")->setLocalPosition({0, 1.4f, 5});
        e.camera().setScreen(w, h);
        Canvas eager(w, h, eng::sdl::ArtLoading::eager), lazy(w, h, eng::sdl::ArtLoading::lazy);
        SDL_Surface* made = eager.draw(e);
        const float scale = e.camera().pixelsPerUnit() / 100;
        const auto* part = eager.frames->sprites().find(e.assets(), "bg", "big", scale);
        ASSERT_NE(part, nullptr);
        EXPECT_GT(part->fullW, 0) << "only a part made";
        EXPECT_LT(double(part->w) * part->h, 0.8 * double(part->fullW) * part->fullH);
        EXPECT_EQ(differing(made, lazy.draw(e)), 0) << "the part drawn as the whole would be";
        e.findAny("Bg")->setLocalPosition({1.5f, -0.5f, 5});  // moved after it was made
        made = eager.draw(e);
        EXPECT_EQ(differing(made, lazy.draw(e)), 0) << "drawn whole where the part does not cover the screen";
    }
}

// Grid points where two pictures differ, inside `area`, leaving out points near an edge of the reference (art
// drawn scaled from another size is a pixel off there, and no more).
int differingAwayFromEdges(SDL_Surface* a, SDL_Surface* ref, SDL_Rect area) {
    int n = 0;
    for (int y = area.y + 2; y < area.y + area.h - 2; y += 3)
        for (int x = area.x + 2; x < area.x + area.w - 2; x += 3) {
            const Px r = pixel(ref, x, y);
            bool edge = false;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx) edge = !near(pixel(ref, x + dx, y + dy), r, 8);
            if (!edge && !near(pixel(a, x, y), r, 8)) ++n;
        }
    return n;
}

// A banner that comes within a scene moves and may shrink the design area: the part of the backdrop made for the
// screen without it no longer covers the screen. Until the new part is made in the background the old one is drawn
// where it lies, the stage exactly as it will be; no frame waits for a backdrop to be rasterised whole, and only
// the new part stays. At 16:9 the art is made smaller; at 4:3 it keeps its size and only the view moves.
TEST(ArtLoading, ABannerWithinASceneNeverMakesTheBackdropWhileDrawing) {
    BigBackdrop t;
    eng::Engine& e = *t.engine;
    ASSERT_TRUE(e.loadSceneNow("A"));
    for (auto [w, h] : {std::pair{1280, 720}, {960, 720}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        e.camera().setInsets({});
        e.camera().setScreen(w, h);
        Canvas eager(w, h, eng::sdl::ArtLoading::eager), lazy(w, h, eng::sdl::ArtLoading::lazy);
        eager.draw(e);
        const std::uint64_t made = eager.frames->sprites().madeWhileDrawing();
        const float before = e.camera().pixelsPerUnit();
        e.camera().setInsets({0, 80, 0, 0});
        EXPECT_EQ(e.camera().pixelsPerUnit() == before, w == 960);
        SDL_Surface* want = lazy.draw(e);
        const eng::Vec2 tl = e.camera().worldToScreen({-eng::Camera::kDesignWidth / 2, eng::Camera::kDesignHeight / 2, 0});
        const eng::Vec2 br = e.camera().worldToScreen({eng::Camera::kDesignWidth / 2, -eng::Camera::kDesignHeight / 2, 0});
        const SDL_Rect stage{int(tl.x) + 1, int(tl.y) + 1, int(br.x - tl.x) - 2, int(br.y - tl.y) - 2};
        int frames = 0;
        for (bool remaking = true; remaking && frames < 1000; ++frames) {
            SDL_Surface* p = eager.draw(e);
            remaking = eager.frames->remakingArt();
            SCOPED_TRACE(frames);
            EXPECT_EQ(eager.frames->sprites().madeWhileDrawing(), made) << "a frame waited for a picture";
            EXPECT_EQ(differingAwayFromEdges(p, want, stage), 0) << "the stage as it will be";
            if (remaking) SDL_Delay(1);
        }
        EXPECT_LT(frames, 1000);
        // up to a fifth of a pixel's cover at an edge, the step in which the rasteriser samples rows
        EXPECT_EQ(differing(eager.draw(e), want, 52), 0) << "the new part, drawn as the whole would be";
        const auto* part = eager.frames->sprites().find(e.assets(), "bg", "big", e.camera().pixelsPerUnit() / 100);
        ASSERT_NE(part, nullptr);
        EXPECT_GT(part->fullW, 0);
        EXPECT_EQ(eager.frames->sprites().size(), 2u) << "the backdrop's new part and the dot, nothing older";
    }
}

// The next scene's backdrop is made where that scene's file places it, so entering it finds it made.
TEST(ArtLoading, TheNextScenesBackdropIsMadeWhereItsFilePlacesIt) {
    BigBackdrop t;
    eng::Engine& e = *t.engine;
    ASSERT_TRUE(e.loadSceneNow("Dot"));
    Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
    c.draw(e);
    e.prepareScene("A");
    for (int i = 0; i < 500 && c.frames->sprites().size() < 2; ++i) {
        c.draw(e);
        SDL_Delay(2);
    }
    const auto* ahead = c.frames->sprites().find(e.assets(), "bg", "big", 1.0f);
    ASSERT_NE(ahead, nullptr) << "made while the other scene shows";
    const int madeAt = ahead->cropY;
    ASSERT_TRUE(e.loadSceneNow("A"));
    c.draw(e);
    const auto* shown = c.frames->sprites().find(e.assets(), "bg", "big", 1.0f);
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->fullW, 0);
    EXPECT_EQ(shown->cropY, madeAt) << "the part the scene shows, not the one a centred backdrop would";
}

// Getting the next scene ready lets art the scene no longer shows go; the mask picture kept for the cake was not
// drawn from it and stays: no bite is stamped again.
TEST(ArtLoading, GettingTheNextSceneReadyKeepsTheMaskPicture) {
    testsupport::SceneFolder dir{
        {"A", R"({"objects": [{"name": "Cake", "sprite": {"collection": "cake", "frame": "c", "group": "cake"}},
                 {"name": "Bite", "position": [0.3, 0, 0], "sprite": {"collection": "cake", "frame": "bite", "mask": "cake"}},
                 {"name": "S", "position": [3, 0, 0], "sprite": {"collection": "old", "frame": "o"}}]})"},
        {"B", R"({"objects": [{"name": "S", "sprite": {"collection": "next", "frame": "n"}}]})"}};
    for (const char* d : {"art", "art/sprites", "art/sprites/old", "art/sprites/cake", "art/sprites/next"})
        std::filesystem::create_directories(dir.path() / d);
    auto square = [](int size, const char* fill) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size) + "\" height=\"" +
               std::to_string(size) + "\"><rect width=\"" + std::to_string(size) + "\" height=\"" + std::to_string(size) +
               "\" fill=\"" + fill + "\"/></svg>";
    };
    dir.write("art/sprites/old/o.svg", square(100, "#ffff00"));
    dir.write("art/sprites/cake/c.svg", square(100, "#ff0000"));
    dir.write("art/sprites/cake/bite.svg", square(30, "#ffffff"));
    dir.write("art/sprites/next/n.svg", square(100, "#0000ff"));
    eng::Engine e(configFor(dir.path()));
    Canvas c(1280, 720, eng::sdl::ArtLoading::eager);
    ASSERT_TRUE(e.loadSceneNow("A"));
    c.draw(e);
    // the code swaps S to the cake's own picture: its old one is named by nothing now
    eng::Sprite* s = e.findAny("S")->sprite();
    s->collection = "cake";
    s->setFrame("c");
    c.draw(e);
    const std::uint64_t stamps = c.frames->maskStamps();
    ASSERT_GT(stamps, 0u);
    const float scale = e.camera().pixelsPerUnit() / 100;
    ASSERT_NE(c.frames->sprites().find(e.assets(), "old", "o", scale), nullptr);
    e.prepareScene("B");
    c.draw(e);
    // By name, not by count: the next scene's picture may already be in (its worker can finish within the draw).
    EXPECT_EQ(c.frames->sprites().find(e.assets(), "old", "o", scale), nullptr) << "the picture nothing shows went to make room";
    EXPECT_EQ(c.frames->maskStamps(), stamps) << "the bite was not stamped again";
}
