// Synthetic SDL events through the window's own event path (SDL's queue, then the router) into the engine.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/audio.h"
#include "platform/sdl/events.h"
#include "support/engine_fixture.h"

namespace {

// Pushes made-up SDL events into SDL's real queue and checks what the engine's input, the audio
// backend and the router's own flags show afterwards. The helpers fill in an SDL_Event and queue
// it; nothing reaches the engine until frame() pumps the queue through router_ and then steps t_,
// so events pushed between two frame() calls arrive as one batch. Mouse positions go in as window
// points and finger positions as fractions of the window, and both are expected back in drawable
// pixels. DesktopKeys alone hands its events straight to a router of its own.
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The queue belongs to the process, not to the fixture: anything left in it would be
        // pumped into this test's first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        router_.setSizes(640, 360, 1280, 720);  // a high-density window: two pixels per point
    }
    // SDL counts subsystem inits, so this undoes exactly the one made in SetUp.
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
    // number on error, so the check catches dropped events too. A failed ASSERT leaves this helper
    // only; the test itself runs on.
    void push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
    // `which` tells a real mouse (0 here) from the copies SDL makes of touches, which carry
    // SDL_TOUCH_MOUSEID.
    void mouseButton(bool down, int x, int y, Uint32 which = 0) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.which = which;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        push(ev);
    }
    void mouseMove(int x, int y, Uint32 which = 0) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.which = which;
        ev.motion.x = x;
        ev.motion.y = y;
        push(ev);
    }
    // x and y run from 0 to 1 across the window: 0.25, 0.5 on the 1280 by 720 drawable is pixel
    // 320, 360. The default touch id only has to differ from SDL_MOUSE_TOUCHID, which marks
    // touches made from the mouse.
    void finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.touchId = touch;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        push(ev);
    }
    void key(bool down, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.sym = sym;
        ev.key.keysym.scancode = sc;
        ev.key.keysym.mod = mod;
        push(ev);
    }
    void window(Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        push(ev);
    }
    // One frame as the window runs it: the event batch, then the engine's frame.
    void frame() {
        router_.pump();
        t_.step();
        // The engine reports these for one frame at a time, so they are added up after every step;
        // a test that looked only at the end would miss a second press.
        presses_ += t_->input().pointerPressedThisFrame();
        releases_ += t_->input().pointerReleasedThisFrame();
    }

    // Declared before router_, which is built from its engine and must be destroyed first.
    testsupport::TestEngine t_{{}, 60, false};
    eng::sdl::EventRouter router_{t_.e()};
    // Running totals for the whole test, not reset between its stages.
    int presses_ = 0, releases_ = 0;
};

TEST_F(SdlEvents, MouseInDrawablePixels) {
    mouseMove(100, 50);
    frame();
    EXPECT_EQ(t_->input().pointerScreen(), (eng::Vec2{200, 100})) << "hover, window points to pixels";
    mouseButton(true, 320, 180);
    frame();
    EXPECT_TRUE(t_->input().pointerHeld());
    EXPECT_FALSE(t_->input().pointerIsTouch());
    // The mouse is finger -1, the same number whether or not a touch screen exists.
    EXPECT_EQ(t_->input().fingerId(), -1);
    EXPECT_EQ(t_->input().pointerScreen(), (eng::Vec2{640, 360}));
    mouseMove(330, 190);
    frame();
    EXPECT_EQ(t_->input().pointerScreen(), (eng::Vec2{660, 380})) << "drag";
    mouseButton(false, 330, 190);
    frame();
    EXPECT_FALSE(t_->input().pointerHeld());
    EXPECT_EQ(presses_, 1);
    EXPECT_EQ(releases_, 1);
}

// SDL reports a touch twice, as a finger and as a mouse; the game must see it once.
TEST_F(SdlEvents, TouchIsDeliveredOnce) {
    finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
    // The copy lies on the same spot as the finger (160, 180 points is 320, 360 pixels), so the
    // position cannot show a double delivery; the press and release counts below do.
    mouseButton(true, 160, 180, SDL_TOUCH_MOUSEID);
    frame();
    EXPECT_TRUE(t_->input().pointerHeld());
    EXPECT_TRUE(t_->input().pointerIsTouch());
    EXPECT_EQ(t_->input().pointerScreen(), (eng::Vec2{320, 360}));
    finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    mouseMove(320, 180, SDL_TOUCH_MOUSEID);
    frame();
    EXPECT_EQ(t_->input().pointerScreen(), (eng::Vec2{640, 360}));
    finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    mouseButton(false, 320, 180, SDL_TOUCH_MOUSEID);
    // Several frames, so that a second press or release held over to a later frame would still be
    // counted.
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(presses_, 1);
    EXPECT_EQ(releases_, 1);
    EXPECT_FALSE(t_->input().pointerHeld());

    // SDL's mouse copies of a touch on their own reach nothing (the finger events carry the touch)
    eng::Vec2 before = t_->input().pointerScreen();
    // Let through, this would move the pointer to 20, 20, away from the 640, 360 where the touch
    // ended.
    mouseMove(10, 10, SDL_TOUCH_MOUSEID);
    mouseButton(true, 10, 10, SDL_TOUCH_MOUSEID);
    mouseButton(false, 10, 10, SDL_TOUCH_MOUSEID);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(presses_, 1);
    EXPECT_EQ(t_->input().pointerScreen(), before);

    // ... and the mouse SDL makes into touches is the mouse only
    finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);
    // A real mouse press, in the same batch as the finger SDL would make from it: the total goes
    // from 1 to 2, not 3, and the pointer is not a touch.
    mouseButton(true, 10, 10);
    frame();
    EXPECT_FALSE(t_->input().pointerIsTouch());
    EXPECT_EQ(presses_, 2);
}

TEST_F(SdlEvents, EveryFingerIsATouchOfItsOwn) {
    finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
    frame();
    finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f);
    frame();
    ASSERT_EQ(t_->input().touches().size(), 2u);
    // Looked up by the number the engine gave the touch, so the test does not assume that it
    // equals SDL's finger id 2.
    const eng::Touch* second = t_->input().touch(t_->input().touches()[1].finger);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->began && second->touch);
    EXPECT_EQ(second->screen, (eng::Vec2{1152, 648}));
    // Move and lift in one batch: the touch must end at 0.8 of the window, 1024, 576, not at the
    // 1152, 648 where it began.
    finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f);
    finger(SDL_FINGERUP, 2, 0.8f, 0.8f);
    frame();
    ASSERT_EQ(t_->input().touches().size(), 2u);
    EXPECT_TRUE(t_->input().touches()[1].ended) << "lifted this frame, at its last point";
    EXPECT_EQ(t_->input().touches()[1].screen, (eng::Vec2{1024, 576}));
    frame();
    // An ended touch stays in the list for the frame it ended in and is gone in the next.
    EXPECT_EQ(t_->input().touches().size(), 1u);
    EXPECT_TRUE(t_->input().pointerHeld()) << "the first finger is still down";
    EXPECT_EQ(t_->input().pointerScreen(), (eng::Vec2{128, 72}));
    finger(SDL_FINGERUP, 1, 0.1f, 0.1f);
    frame();
    EXPECT_FALSE(t_->input().pointerHeld());
    frame();
    EXPECT_TRUE(t_->input().touches().empty());
}

TEST_F(SdlEvents, BackKeys) {
    struct { const char* what; SDL_Keycode sym; SDL_Scancode sc; } keys[] = {
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
        {"the Android back key", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK},
    };
    for (auto& k : keys) {
        // held across frames
        key(true, k.sym, k.sc);
        frame();
        EXPECT_TRUE(t_->input().backKeyDown()) << k.what;
        frame();
        EXPECT_TRUE(t_->input().backKeyDown()) << k.what << " held";
        key(false, k.sym, k.sc);
        frame();
        EXPECT_FALSE(t_->input().backKeyDown()) << k.what << " let go";
        // a tap quicker than a frame is still seen for one frame
        key(true, k.sym, k.sc);
        // Down and up arrive in one batch, so the key is already up when the engine steps; the
        // press has to be kept for that frame to be seen at all.
        key(false, k.sym, k.sc);
        frame();
        EXPECT_TRUE(t_->input().backKeyDown()) << k.what << " tapped";
        frame();
        EXPECT_FALSE(t_->input().backKeyDown()) << k.what << " after the tap";
    }
    key(true, SDLK_a, SDL_SCANCODE_A);
    frame();
    EXPECT_FALSE(t_->input().backKeyDown()) << "other keys are not the back key";
}

TEST_F(SdlEvents, ClosingAndFullscreen) {
    key(true, SDLK_F11, SDL_SCANCODE_F11);
    frame();
    EXPECT_TRUE(router_.takeFullscreenToggle());
    // Taking the toggle clears it, so whoever reads it has to act on it.
    EXPECT_FALSE(router_.takeFullscreenToggle()) << "one toggle per press";
    EXPECT_FALSE(router_.quit());
    // Only the window's close event is pushed, with no SDL_QUIT, so the close has to be enough by
    // itself.
    window(SDL_WINDOWEVENT_CLOSE);
    frame();
    EXPECT_TRUE(router_.quit());
}

TEST_F(SdlEvents, DesktopKeys) {
    struct Case { SDL_Keycode sym; SDL_Scancode sc; Uint16 mod; bool toggles, quits; };
    // Alt with either Enter toggles fullscreen, and Ctrl or the GUI key with Q quits. The rows
    // with no modifier, or with Alt on Q, must do neither; left and right modifiers are mixed on
    // purpose to cover both sides.
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true, false},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, true, false},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, false, false},
        {SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL, false, true},
        {SDLK_q, SDL_SCANCODE_Q, KMOD_RGUI, false, true},
        {SDLK_q, SDL_SCANCODE_Q, KMOD_NONE, false, false},
        {SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + " mod " + std::to_string(c.mod));
        // A new router for each case, so a toggle or quit from one row cannot show up in the next.
        eng::sdl::EventRouter router{t_.e()};
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = c.sym;
        ev.key.keysym.scancode = c.sc;
        ev.key.keysym.mod = c.mod;
        router.beginBatch();
        router.handle(ev);
        router.endBatch();
        EXPECT_EQ(router.takeFullscreenToggle(), c.toggles);
        EXPECT_EQ(router.quit(), c.quits);
    }
}

TEST_F(SdlEvents, QuitEvent) {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    push(ev);
    frame();
    EXPECT_TRUE(router_.quit());
}

TEST_F(SdlEvents, SoundPausesInTheBackground) {
    eng::sdl::SilentAudio audio;
    t_->setAudioBackend(&audio);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_TRUE(audio.paused()) << "focus lost";
    EXPECT_FALSE(router_.asleep()) << "out of focus, the window is still seen and drawn";
    window(SDL_WINDOWEVENT_MINIMIZED);
    // Focus comes back after the minimise in the same batch: were the two kept as one flag, the
    // later event would start the sound again.
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_TRUE(audio.paused()) << "focused but still minimised";
    EXPECT_TRUE(router_.asleep());
    window(SDL_WINDOWEVENT_RESTORED);
    frame();
    EXPECT_FALSE(audio.paused()) << "back on screen";
    EXPECT_FALSE(router_.asleep());
    window(SDL_WINDOWEVENT_HIDDEN);
    frame();
    EXPECT_TRUE(audio.paused()) << "hidden (another workspace, a window manager that hides it)";
    EXPECT_TRUE(router_.asleep());
    window(SDL_WINDOWEVENT_SHOWN);
    frame();
    EXPECT_FALSE(audio.paused()) << "shown again";
    EXPECT_FALSE(router_.asleep());
    // Phone apps report the background through application events rather than window events, so
    // this is a separate way into the same pause.
    SDL_Event ev{};
    ev.type = SDL_APP_WILLENTERBACKGROUND;
    push(ev);
    frame();
    EXPECT_TRUE(audio.paused()) << "a phone app sent to the background";
    ev.type = SDL_APP_DIDENTERFOREGROUND;
    push(ev);
    frame();
    EXPECT_FALSE(audio.paused());
    // The engine outlives this local backend, so it must let go of it before the test returns.
    t_->setAudioBackend(nullptr);
}

namespace {
// An overlay that notes each press offered to it and answers as the test sets: `take` keeps the
// press from the game, `block` makes it cover the whole game.
struct TakingOverlay : eng::Overlay {
    bool take = true, block = false;
    std::vector<eng::Vec2> pressed;
    bool blocksGame() const override { return block; }
    bool press(eng::Vec2 p) override {
        pressed.push_back(p);
        return take;
    }
};
}  // namespace

TEST_F(SdlEvents, OverlaysGetPressesFirst) {
    TakingOverlay ad;
    t_->addOverlay(&ad);
    mouseButton(true, 100, 100);
    frame();
    // The drag and release of a taken press belong to the overlay too; a release that reached the
    // game would have no press before it.
    mouseMove(110, 110);
    mouseButton(false, 110, 110);
    frame();
    ASSERT_EQ(ad.pressed.size(), 1u);
    EXPECT_EQ(ad.pressed[0], (eng::Vec2{200, 200}));
    EXPECT_EQ(presses_ + releases_, 0) << "the game saw nothing of a press the overlay took";

    ad.take = false;
    finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(presses_, 1) << "a press the overlay leaves goes to the game";
    finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(releases_, 1);

    ad.block = true;
    finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 4, 0.5f, 0.5f);
    // Pumped without stepping the engine, so the tap is routed while the overlay blocks. The two
    // frames after unblocking would then bring out a press that had been stored instead of
    // dropped.
    router_.pump();
    ad.block = false;
    frame();
    frame();
    EXPECT_EQ(presses_, 1) << "nothing queues up for the game under a full-screen overlay";
    // `ad` is a local and the engine lives on until the fixture is destroyed, so it is removed
    // first.
    t_->removeOverlay(&ad);
}

}  // namespace
