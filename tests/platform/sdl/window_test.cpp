// The real window, when there is a display (run the tests under Xvfb to include these): it draws what the
// software renderer draws, masks included, and follows the drawable size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/scene/object.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/render_support.h"

using namespace rendertest;

namespace {

const std::string kMaskScene =
    sprite("Plate", "blue", "\"scale\": [2, 2]", "\"order\": 0") + "," +
    sprite("Cake", "red", "\"rotation\": 20", "\"order\": 1, \"group\": \"cake\"") + "," +
    sprite("Sticker", "yellow-wide", "\"position\": [0.35, -0.15, 0], \"scale\": [0.2, 0.2]", "\"order\": 2") + "," +
    sprite("Topping", "green-small", "\"position\": [-0.3, 0.3, 0]", "\"order\": 3, \"group\": \"cake\"") + "," +
    sprite("Bite", "hole", "\"position\": [0.4, 0, 0]", "\"mask\": \"cake\"") + "," +
    sprite("Bite2", "hole", "\"position\": [-0.3, 0.3, 0]", "\"mask\": \"cake\", \"color\": [1, 1, 1, 0.5]") + "," +
    sprite("Faded", "white", "\"position\": [-3, 0, 0]", "\"color\": [1, 0.5, 0, 0.5]") + "," +
    sprite("Mirrored", "green-left", "\"position\": [3, 0, 0], \"scale\": [-1, 1]");

TEST(Window, DrawsWhatTheSoftwareRendererDraws) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kMaskScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::sdl::Window w(s.e(), {false, false, false});
    ASSERT_TRUE(w.ok()) << w.error();
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    std::string renderer = eng::sdl::WindowAccess::drawAndRead(w, px, width, height);
    ASSERT_FALSE(renderer.empty());
    RecordProperty("renderer", renderer);
    std::printf("window renderer: %s, %d x %d\n", renderer.c_str(), width, height);
    ASSERT_EQ(s.e().camera().screenWidth(), width) << "the camera follows the drawable size";
    SDL_Surface* soft = s.draw();
    ASSERT_EQ(soft->w, width);
    ASSERT_EQ(soft->h, height);
    auto windowPixel = [&](int x, int y) {
        std::uint32_t v = px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        return Px{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
    };
    // Away from edges (where filtering may differ by a step), every pixel on a coarse grid must agree.
    int compared = 0, differing = 0;
    for (int y = 3; y < height; y += 7)
        for (int x = 3; x < width; x += 7) {
            Px a = windowPixel(x, y), b = pixel(soft, x, y);
            bool edge = false;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx) {
                    int xx = std::clamp(x + dx, 0, width - 1), yy = std::clamp(y + dy, 0, height - 1);
                    edge = !near(pixel(soft, xx, yy), b, 2);
                }
            if (edge) continue;
            ++compared;
            if (!near(a, b, 4)) {
                if (++differing <= 5) ADD_FAILURE() << renderer << " at " << x << "," << y << ": window " << a << ", software " << b;
            }
        }
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(differing, 0) << "renderer " << renderer;
}

// On a GPU renderer too, a backdrop goes on to the screen's edges from its own edge columns and rows (a banner at
// the foot of a 16:9 window leaves room on every side of the design area).
TEST(Window, ABackdropGoesOnToTheScreensEdges) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(sprite("Backdrop", "banded", "\"scale\": [13, 7.4, 1]", "\"order\": -5"), "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::sdl::Window w(s.e(), {false, false, false});
    ASSERT_TRUE(w.ok()) << w.error();
    s.e().camera().setInsets({0, 160, 0, 0});
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    std::string renderer = eng::sdl::WindowAccess::drawAndRead(w, px, width, height);
    ASSERT_FALSE(renderer.empty());
    auto at = [&](int x, int y) {
        std::uint32_t v = px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        return Px{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
    };
    const eng::Vec2 c = s.e().camera().worldToScreen({0, 0, 0});
    ASSERT_GT(s.e().camera().worldToScreen({-6.5f, 0, 0}).x, 3) << "room at the sides";
    EXPECT_TRUE(near(at(1, int(c.y)), kRed)) << renderer << ": left, " << at(1, int(c.y));
    EXPECT_TRUE(near(at(width - 2, int(c.y)), kYellow)) << renderer << ": right, " << at(width - 2, int(c.y));
    EXPECT_TRUE(near(at(int(c.x), height - 2), kBlue)) << renderer << ": below, " << at(int(c.x), height - 2);
    EXPECT_TRUE(near(at(1, height - 2), kBlue)) << renderer << ": the corner, " << at(1, height - 2);
    EXPECT_TRUE(near(at(int(c.x), int(c.y)), kWhite)) << renderer << ": the picture, " << at(int(c.x), int(c.y));
}

// The GPU path keeps a masked group's picture while nothing in it changes: a bite that moves must show at once
// where it went, and the cake come back where it was.
TEST(Window, AMaskedGroupIsDrawnAgainWhenABiteMoves) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(sprite("Plate", "blue", "\"scale\": [2, 2]", "\"order\": 0") + "," +
                sprite("Cake", "red", "", "\"order\": 1, \"group\": \"cake\"") + "," +
                sprite("Bite", "hole", "\"position\": [0.4, 0, 0]", "\"mask\": \"cake\""),
            "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::sdl::Window w(s.e(), {false, false, false});
    ASSERT_TRUE(w.ok()) << w.error();
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    auto at = [&](float x, float y) {
        eng::Vec2 p = s.e().camera().worldToScreen({x, y, 0});
        std::uint32_t v = px[std::size_t(p.y) * std::size_t(width) + std::size_t(p.x)];
        return Px{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
    };
    for (int frame = 0; frame < 3; ++frame) ASSERT_FALSE(eng::sdl::WindowAccess::drawAndRead(w, px, width, height).empty());
    EXPECT_TRUE(near(at(0.4f, 0), kBlue)) << "bitten: the plate shows " << at(0.4f, 0);
    EXPECT_TRUE(near(at(0, -0.3f), kRed)) << at(0, -0.3f);
    s.e().findAny("Bite")->setLocalPosition({0, -0.3f, 0});
    ASSERT_FALSE(eng::sdl::WindowAccess::drawAndRead(w, px, width, height).empty());
    EXPECT_TRUE(near(at(0.4f, 0), kRed)) << "the cake is whole again there " << at(0.4f, 0);
    EXPECT_TRUE(near(at(0, -0.3f), kBlue)) << "bitten where the bite went " << at(0, -0.3f);
}

// On a GPU renderer a masked group is drawn in a picture about its own size, not the screen's, kept from scene to
// scene: a GL driver keeps the pixels of the last picture drawn into even once it is destroyed.
TEST(Window, AMaskedGroupIsDrawnInAPictureOfAboutItsOwnSize) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kMaskScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::sdl::Window w(s.e(), {false, false, false});
    ASSERT_TRUE(w.ok()) << w.error();
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    ASSERT_FALSE(eng::sdl::WindowAccess::drawAndRead(w, px, width, height).empty());
    auto& frames = eng::sdl::WindowAccess::frames(w);
    if (frames.maskPath() != eng::sdl::MaskPath::gpu) GTEST_SKIP() << "no GPU mask path on this renderer";
    SDL_Texture* picture = frames.groupPicture();
    ASSERT_NE(picture, nullptr);
    int pw = 0, ph = 0;
    ASSERT_EQ(SDL_QueryTexture(picture, nullptr, nullptr, &pw, &ph), 0);
    // the cake and its topping: about two units across, turned
    const float ppu = s.e().camera().pixelsPerUnit();
    EXPECT_LE(float(pw), 2.2f * ppu + 64) << pw << " x " << ph << " on a " << width << " x " << height << " screen";
    EXPECT_LE(float(ph), 2.2f * ppu + 64) << pw << " x " << ph;
    ASSERT_TRUE(s.e().loadSceneNow("Main"));
    for (int frame = 0; frame < 2; ++frame) ASSERT_FALSE(eng::sdl::WindowAccess::drawAndRead(w, px, width, height).empty());
    EXPECT_EQ(frames.groupPicture(), picture) << "the same picture in the next scene";
}

}  // namespace

// Without a window manager no resize event follows F11: the next picture must still be drawn at the new size.
TEST(Window, FullscreenDrawsAtTheNewSizeAtOnce) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kMaskScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::sdl::Window w(s.e(), {false, false, false});
    ASSERT_TRUE(w.ok()) << w.error();
    ASSERT_TRUE(w.pumpAndPresent());
    const int before = s.e().camera().screenWidth();
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    if (desktop.w == before) GTEST_SKIP() << "the display is as wide as the window: nothing to see";
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_F11;
    ev.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&ev);
    int frames = 0;
    while (frames < 10 && s.e().camera().screenWidth() != desktop.w) {
        ASSERT_TRUE(w.pumpAndPresent());
        ++frames;
        SDL_Delay(20);
    }
    EXPECT_EQ(s.e().camera().screenWidth(), desktop.w) << "still drawn at " << before << " wide";
    EXPECT_EQ(s.e().camera().screenHeight(), desktop.h);
    EXPECT_LE(frames, 3);
}

// A big picture made for later goes up to a GPU renderer a band of rows at a time, within each frame's budget,
// and is whole once it is used.
TEST(Window, BigArtGoesUpInBandsAndArrivesWhole) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(sprite("A", "green-left"));
    ASSERT_TRUE(s.opened());
    SDL_Window* win = SDL_CreateWindow("bands", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        SDL_DestroyWindow(win);
        GTEST_SKIP() << "no GPU renderer: " << SDL_GetError();
    }
    {
        eng::sdl::SpriteCache cache(r, false);
        const float scale = 6;  // 600 x 600
        eng::sdl::RasterJobs jobs(cache.plan(s.e().assets(), {{"shapes", "green-left"}}, scale), false, true);
        ASSERT_EQ(jobs.jobs().size(), 1u);
        jobs.waitFor(*jobs.jobs()[0]);
        int calls = 1;
        while (!cache.adopt(jobs, 0.001) && calls < 1000) ++calls;
        EXPECT_GE(calls, 3) << "one band a frame";
        EXPECT_EQ(cache.size(), 1u);
        const auto& entry = cache.get(s.e().assets(), "shapes", "green-left", scale, false);
        ASSERT_NE(entry.texture, nullptr);
        ASSERT_EQ(entry.w, 600);
        SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 600, 600);
        ASSERT_NE(target, nullptr);
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, entry.texture, nullptr, nullptr);
        std::vector<std::uint32_t> px(600 * 600);
        ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 600 * 4), 0) << SDL_GetError();
        for (int y : {0, 150, 217, 218, 300, 436, 437, 599}) {
            SCOPED_TRACE(y);
            EXPECT_EQ(px[std::size_t(y) * 600 + 100] & 0xffffffu, 0x00ff00u) << "the left half green";
            EXPECT_EQ(px[std::size_t(y) * 600 + 500] & 0xffffffu, 0x000000u) << "the right half clear";
        }
        SDL_SetRenderTarget(r, nullptr);
        SDL_DestroyTexture(target);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
}

// On a GPU renderer art drawn pixel for pixel is sampled nearest (the same picture for less work); a texture drawn
// at another size anywhere in the frame stays filtered.
TEST(Window, ArtDrawnPixelForPixelIsNotFiltered) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(sprite("A", "red", "\"position\": [-3, 0, 0]") + "," + sprite("B", "blue", "\"scale\": [1.5, 1.5]") + "," +
            sprite("C", "blue", "\"position\": [3, 0, 0]") + "," + sprite("D", "green-small", "\"rotation\": 10"));
    ASSERT_TRUE(s.opened());
    SDL_Window* win = SDL_CreateWindow("filtering", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r || !eng::sdl::FrameRenderer::supportsGpuMasks(r)) {
        if (r) SDL_DestroyRenderer(r);
        SDL_DestroyWindow(win);
        GTEST_SKIP() << "no GPU renderer";
    }
    {
        eng::sdl::FrameRenderer frames(r, eng::sdl::MaskPath::gpu);
        frames.draw(s.e(), 160);
        auto mode = [&](const char* frame) {
            SDL_ScaleMode m = SDL_ScaleModeBest;
            SDL_GetTextureScaleMode(frames.sprites().get(s.e().assets(), "shapes", frame, 1.0f, false).texture, &m);
            return m;
        };
        EXPECT_EQ(mode("red"), SDL_ScaleModeNearest) << "drawn at its own size";
        EXPECT_EQ(mode("blue"), SDL_ScaleModeLinear) << "also drawn half as large again";
        EXPECT_EQ(mode("green-small"), SDL_ScaleModeLinear) << "turned";
        s.e().findAny("B")->setActive(false);
        frames.draw(s.e(), 160);
        EXPECT_EQ(mode("blue"), SDL_ScaleModeNearest) << "now only drawn at its own size";
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
}

// Minimised or hidden, the window runs no frames: it waits for the event that shows it again, with the sound
// device paused, and its clock goes on from where it stood.
TEST(Window, UnseenItWaitsWithTheSoundDevicePausedAndItsClockStill) {
    if (!eng::sdl::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run to include this test)";
    Scene s(kMaskScene, "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    auto opened = eng::sdl::MixerAudio::open(s.e().assets());
    if (!opened) GTEST_SKIP() << "no sound device: " << opened.error();
    auto audio = std::move(*opened);
    s.e().setAudioBackend(audio.get());
    {
        eng::sdl::Window w(s.e(), {false, false, false});
        ASSERT_TRUE(w.ok()) << w.error();
        ASSERT_TRUE(w.pumpAndPresent());
        for (Uint8 hide : {Uint8(SDL_WINDOWEVENT_MINIMIZED), Uint8(SDL_WINDOWEVENT_HIDDEN)}) {
            SCOPED_TRACE(hide == SDL_WINDOWEVENT_MINIMIZED ? "minimised" : "hidden");
            SDL_Event ev{};
            ev.type = SDL_WINDOWEVENT;
            ev.window.event = hide;
            ASSERT_EQ(SDL_PushEvent(&ev), 1);
            std::atomic<bool> pausedMeanwhile{false};
            std::thread shower([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                pausedMeanwhile = audio->devicePaused();
                SDL_Event back{};
                back.type = SDL_WINDOWEVENT;
                back.window.event = hide == SDL_WINDOWEVENT_MINIMIZED ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_SHOWN;
                SDL_PushEvent(&back);
            });
            double clock = w.realSeconds();
            auto t0 = std::chrono::steady_clock::now();
            bool on = w.pumpAndPresent();
            double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            shower.join();
            EXPECT_TRUE(on);
            EXPECT_GE(waited, 0.35) << "it came back before it was shown";
            EXPECT_LT(w.realSeconds() - clock, 0.2) << "the unseen time counts on the window's clock";
            EXPECT_TRUE(pausedMeanwhile) << "the sound device ran while nobody saw the window";
            EXPECT_FALSE(audio->devicePaused());
            EXPECT_FALSE(s.e().audioHeld()) << "seen again, the sound is back";
        }
    }
    s.e().setAudioBackend(nullptr);
}
