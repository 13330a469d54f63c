// A window left open draws only what changed (when there is a display: run the tests under Xvfb to include these):
// a frame that looks as the last is not drawn, a change too small to see waits until it adds up, what is drawn in
// parts ends up as the whole frame would be, and an idle window waits for its next frame instead of spinning.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/scene/object.h"
#include "platform/sdl/render_support.h"
#include "platform/sdl/sdl_app.h"

using namespace rendertest;

namespace {

const std::string kScene =
    sprite("Backdrop", "banded", "\"scale\": [13, 7.4, 1]", "\"order\": -5") + "," +
    sprite("Still", "blue", "\"position\": [-3, 1, 0]", "\"order\": 1") + "," +
    sprite("Mover", "red", "\"position\": [2, -1, 0]", "\"order\": 2") + "," +
    sprite("Turner", "green-small", "\"position\": [-2, -1.5, 0]", "\"order\": 3") + "," +
    sprite("Over", "yellow-wide", "\"position\": [1.6, -0.8, 0], \"scale\": [0.5, 0.5]", "\"order\": 4");

// An overlay whose picture the test sets.
struct Banner : eng::Overlay {
    float x = 20;
    void draw(eng::Canvas& c) override { c.fillRect(x, 10, 200, 50, {0, 0.5f, 1, 1}); }
};

// A hidden window's GPU renderer (or none: the test is skipped), and a frame renderer on it.
struct Screen {
    SDL_Window* win = nullptr;
    SDL_Renderer* r = nullptr;
    std::unique_ptr<eng::sdl::FrameRenderer> frames;
    Screen() {
        win = SDL_CreateWindow("drawless", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
        if (win) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (r)
            frames = std::make_unique<eng::sdl::FrameRenderer>(
                r, eng::sdl::FrameRenderer::supportsGpuMasks(r) ? eng::sdl::MaskPath::gpu : eng::sdl::MaskPath::cpu);
    }
    ~Screen() {
        frames.reset();
        if (r) SDL_DestroyRenderer(r);
        if (win) SDL_DestroyWindow(win);
    }
    std::vector<std::uint32_t> read() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
        EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0) << SDL_GetError();
        return px;
    }
};

// How many pixels differ by more than a step or two (filtering may round one way or the other).
int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)) > 2) {
                ++n;
                break;
            }
    return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(Drawless, OnlyAChangeThatShowsIsDrawnAndSmallOnesAddUp) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    Screen screen;
    if (!screen.frames) GTEST_SKIP() << "no renderer: " << SDL_GetError();
    Banner banner;
    s.e().addOverlay(&banner);
    auto& f = *screen.frames;
    eng::Object* mover = s.e().findAny("Mover");
    eng::Object* still = s.e().findAny("Still");
    const float ppu = s.e().camera().pixelsPerUnit();
    ASSERT_TRUE(f.drawIfChanged(s.e(), 160)) << "the first frame";
    EXPECT_FALSE(f.drawIfChanged(s.e(), 160)) << "nothing changed";
    struct Case {
        const char* what;
        std::function<void()> change;
        bool draws;
    };
    const Case cases[] = {
        {"a third of a pixel to the right", [&] { mover->setLocalPosition({2 + 0.3f / ppu, -1, 0}); }, false},
        {"two thirds of a pixel from where it was drawn", [&] { mover->setLocalPosition({2 + 0.6f / ppu, -1, 0}); }, true},
        {"back by a third", [&] { mover->setLocalPosition({2 + 0.3f / ppu, -1, 0}); }, false},
        {"a tenth of a colour step", [&] { still->sprite()->color.g = 1 - 0.1f / 255; }, false},
        {"two colour steps", [&] { still->sprite()->color.g = 1 - 2.0f / 255; }, true},
        {"a turn a corner feels", [&] { still->setRotation(2); }, true},
        {"hidden", [&] { mover->setActive(false); }, true},
        {"the overlay moves", [&] { banner.x = 40; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(f.drawIfChanged(s.e(), 160), c.draws);
        EXPECT_FALSE(f.drawIfChanged(s.e(), 160)) << "drawn once, not again";
    }
    f.forgetShown();
    EXPECT_TRUE(f.drawIfChanged(s.e(), 160)) << "told the screen lost its picture";
    s.e().removeOverlay(&banner);
}

// What is drawn again only where it changed must end up as the whole frame drawn afresh, frame after frame:
// sprites moving, turning, fading past and over each other and the overlay, on a backdrop.
TEST(Drawless, DrawnInPartsItIsTheWholeFrame) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    Screen screen;
    if (!screen.frames) GTEST_SKIP() << "no renderer: " << SDL_GetError();
    Banner banner;
    s.e().addOverlay(&banner);
    eng::sdl::FrameRenderer whole(screen.r, screen.frames->maskPath());
    eng::Object* mover = s.e().findAny("Mover");
    eng::Object* turner = s.e().findAny("Turner");
    eng::Object* over = s.e().findAny("Over");
    ASSERT_TRUE(screen.frames->drawIfChanged(s.e(), 160));
    ASSERT_TRUE(whole.drawIfChanged(s.e(), 160));  // its first frame goes straight to the screen
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE(frame);
        // each a little further: some frames below half a pixel for one sprite, past it for another
        mover->setLocalPosition({2 - 0.07f * float(frame), -1 + 0.011f * float(frame), 0});
        turner->setRotation(7.5f * float(frame));
        over->sprite()->color.a = 1 - 0.05f * float(frame);
        if (frame == 6) banner.x = 60;
        SDL_SetRenderTarget(screen.r, nullptr);
        if (!screen.frames->drawIfChanged(s.e(), 160)) continue;
        std::vector<std::uint32_t> parts = screen.read();
        whole.forgetShown();  // drawn whole, the same way (into the window's kept picture)
        ASSERT_TRUE(whole.drawIfChanged(s.e(), 160));
        std::vector<std::uint32_t> fresh = screen.read();
        EXPECT_EQ(differing(parts, fresh), 0);
    }
    s.e().removeOverlay(&banner);
}

// A burst of small things moving all over the screen is drawn again in a few parts, not one pass for each, and
// still ends up as the whole frame.
TEST(Drawless, ManySmallChangesAreDrawnInAFewParts) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    std::string scene = sprite("Backdrop", "banded", "\"scale\": [13, 7.4, 1]", "\"order\": -5");
    for (int i = 0; i < 16; ++i)
        scene += "," + sprite("Spark" + std::to_string(i), "green-small",
                              "\"position\": [" + std::to_string(-5.5 + 0.73 * i) + ", " + std::to_string(i % 2 ? 2.5 : -2.5) +
                                  ", 0], \"scale\": [0.3, 0.3]",
                              "\"order\": 1");
    Scene s(scene);
    ASSERT_TRUE(s.opened());
    Screen screen;
    if (!screen.frames) GTEST_SKIP() << "no renderer: " << SDL_GetError();
    eng::sdl::FrameRenderer whole(screen.r, screen.frames->maskPath());
    ASSERT_TRUE(whole.drawIfChanged(s.e(), 160));
    ASSERT_TRUE(screen.frames->drawIfChanged(s.e(), 160));
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        for (int i = 0; i < 16; ++i)
            s.e().findAny("Spark" + std::to_string(i))->setRotation(20.f * float(frame));
        SDL_SetRenderTarget(screen.r, nullptr);
        ASSERT_TRUE(screen.frames->drawIfChanged(s.e(), 160));
        if (frame == 1) continue;  // the window's kept picture is drawn whole once, after the first frame
        EXPECT_GE(screen.frames->partsDrawn(), 1u) << "in parts, not whole";
        EXPECT_LE(screen.frames->partsDrawn(), 6u);
        std::vector<std::uint32_t> parts = screen.read();
        whole.forgetShown();
        ASSERT_TRUE(whole.drawIfChanged(s.e(), 160));
        EXPECT_EQ(differing(parts, screen.read()), 0);
    }
}

// A mouse press pushed from another thread after a while, as the display would deliver it.
std::thread pressLater(std::chrono::milliseconds after) {
    return std::thread([after] {
        std::this_thread::sleep_for(after);
        SDL_Event ev{};
        ev.type = SDL_MOUSEBUTTONDOWN;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = SDL_PRESSED;
        ev.button.x = 100;
        ev.button.y = 100;
        SDL_PushEvent(&ev);
    });
}

// The display's own first events (shown, exposed) come late on a busy machine, each a redraw: settled once ten
// calls in a row present nothing (`pauseMs` between calls lets a window without vsync wait for them too).
void settle(eng::sdl::Window& w, int pauseMs) {
    for (int i = 0, quiet = 0; i < 600 && quiet < 10; ++i) {
        const std::uint64_t before = w.presentedFrames();
        ASSERT_TRUE(w.pumpAndPresent());
        quiet = w.presentedFrames() == before ? quiet + 1 : 0;
        if (pauseMs > 0) SDL_Delay(Uint32(pauseMs));
    }
}

// With nothing new to show, the window presents nothing and waits for the next frame's time (not spinning);
// an event that comes meanwhile reaches the engine before its next frame, and an uncovered window draws again.
TEST(Drawless, AnIdleWindowWaitsForItsNextFrameAndTakesEventsMeanwhile) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::sdl::Window w(s.e(), {.fullscreen = false, .vsync = true, .openUrls = false});
    ASSERT_TRUE(w.ok()) << w.error();
    ASSERT_TRUE(w.pumpAndPresent());
    ASSERT_EQ(w.presentedFrames(), 1u);
    // The window being shown and uncovered draws again, as the display's events come.
    settle(w, 0);
    const std::uint64_t settled = w.presentedFrames();
    const auto t0 = std::chrono::steady_clock::now();
    constexpr int kIdle = 20;
    for (int i = 0; i < kIdle; ++i) ASSERT_TRUE(w.pumpAndPresent());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(w.presentedFrames(), settled) << "nothing changed, nothing presented";
    EXPECT_GE(took, kIdle * 0.75 / 60) << "it went round without waiting for its frames";
    const std::uint64_t pressesBefore = s.e().presses(false);
    std::thread presser = pressLater(std::chrono::milliseconds(5));
    ASSERT_TRUE(w.pumpAndPresent());
    presser.join();
    ASSERT_TRUE(w.pumpAndPresent());
    EXPECT_EQ(s.e().presses(false), pressesBefore + 1) << "the press taken while waiting";
    SDL_Event shown{};
    shown.type = SDL_WINDOWEVENT;
    shown.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&shown);
    ASSERT_TRUE(w.pumpAndPresent());
    EXPECT_EQ(w.presentedFrames(), settled + 1) << "uncovered, it draws again";
    s.e().findAny("Mover")->setLocalPosition({0, 0, 0});
    ASSERT_TRUE(w.pumpAndPresent());
    EXPECT_EQ(w.presentedFrames(), settled + 2) << "a sprite moved";
}

// Nobody touching: a game whose sprite moves every frame is drawn on every other vsync at most; a touch brings
// every frame back.
TEST(Drawless, LeftToItselfItDrawsItsMotionOnEveryOtherVsyncAndATouchBringsEveryFrameBack) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::sdl::Window w(s.e(), {.fullscreen = false, .vsync = true, .openUrls = false});
    ASSERT_TRUE(w.ok()) << w.error();
    eng::Object* mover = s.e().findAny("Mover");
    ASSERT_NE(mover, nullptr);
    float x = 0;
    auto movedFrames = [&](int n) {
        const std::uint64_t before = w.presentedFrames();
        for (int i = 0; i < n; ++i) {
            s.e().tick(1.0 / 60);
            mover->setLocalPosition({x += 0.05f, -1, 0});  // several pixels a frame: every frame is a change
            EXPECT_TRUE(w.pumpAndPresent());
        }
        return w.presentedFrames() - before;
    };
    movedFrames(90);  // a second and a half untouched
    EXPECT_LE(movedFrames(40), 30u) << "left to itself, it drew every moving frame";
    s.e().pointerDown({640, 360}, false, -1);
    EXPECT_EQ(movedFrames(10), 10u) << "touched, every frame is drawn";
    s.e().pointerUp(-1);
}

// A game at rest draws nothing and waits for an event: the first one wakes it at once and reaches the engine.
void restsUntilAnEvent(eng::Engine& e) {
    eng::sdl::Window w(e, {.fullscreen = false, .vsync = false, .openUrls = false});
    ASSERT_TRUE(w.ok()) << w.error();
    // Taken before the rest, the display's own first events leave the press the one event the rest waits for.
    settle(w, 10);
    for (int i = 0; i < 121 * 60 && !e.resting(); ++i) e.tick(1.0 / 60);
    ASSERT_TRUE(e.resting());
    const std::uint64_t presented = w.presentedFrames(), pressesBefore = e.presses(false);
    std::thread presser = pressLater(std::chrono::milliseconds(300));
    // Other windows on a shared test display may uncover this one meanwhile (an event, and a redraw that is
    // right): so the calls are counted. Without vsync a window that did not wait would make thousands of them
    // in that time; the other windows bring a few dozen events at most.
    const auto t0 = std::chrono::steady_clock::now();
    int calls = 0;
    while (e.presses(false) == pressesBefore && calls < 5000) {
        ASSERT_TRUE(w.pumpAndPresent());
        ++calls;
    }
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    presser.join();
    EXPECT_EQ(e.presses(false), pressesBefore + 1) << "the touch reached the engine";
    EXPECT_GE(waited, 0.25) << "at rest, it went on without the press";
    EXPECT_LE(calls, 50) << "at rest, it went round without waiting for an event";
    EXPECT_LE(w.presentedFrames() - presented, std::uint64_t(calls - 1)) << "at rest, it drew unasked";
}

TEST(Drawless, AtRestTheWindowWaitsForAnEventAndTheFirstWakesIt) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    restsUntilAnEvent(s.e());
}

}  // namespace
