// Internal to the SDL backends: turns SDL events into the engine's input, the way the window does.
#pragma once

#include <SDL.h>

#include <map>

#include "platform/engine/engine.h"

namespace eng::sdl {

class EventRouter {
public:
    explicit EventRouter(Engine& e) : e_(e) {}

    // Window size in points and drawable size in pixels (they differ on high-density screens).
    void setSizes(int windowW, int windowH, int drawableW, int drawableH);
    // One batch of events goes to the engine before each frame. A back key pressed and let go within one batch
    // stays down for that frame and is let go at the start of the next batch.
    void beginBatch();
    void handle(const SDL_Event& ev);
    void endBatch();
    // Polls and handles every pending SDL event, then ends the batch.
    void pump();

    bool quit() const { return quit_; }
    bool takeFullscreenToggle() { bool t = toggle_; toggle_ = false; return t; }
    bool takeResize() { bool r = resized_; resized_ = false; return r; }
    // The window's picture may be gone (uncovered, shown again, restored, resized): the next frame draws it whole.
    bool takeExposed() { bool x = exposed_; exposed_ = false; return x; }
    bool exposed() const { return exposed_; }
    bool inBackground() const { return !focused_ || asleep(); }
    bool asleep() const { return minimised_ || hidden_; }  // nobody can see the window

    static bool isFullscreenKey(const SDL_Keysym& k);
    static bool isQuitKey(const SDL_Keysym& k);

private:
    void press(Vec2 px, bool touch, int finger);
    void move(Vec2 px, int finger);
    void lift(int finger);
    void updateBackground();

    Engine& e_;
    float sx_ = 1, sy_ = 1;           // window points -> drawable pixels
    int drawW_ = 1280, drawH_ = 720;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 0;
    bool quit_ = false, toggle_ = false, resized_ = false, exposed_ = false;
    bool backDown_ = false, backPressedInBatch_ = false, backReleasePending_ = false;
    bool focused_ = true, minimised_ = false, hidden_ = false, background_ = false;
};

}  // namespace eng::sdl
