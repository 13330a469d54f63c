// SDL events turned into the engine's input: pointer, touch and keys, as the window reads them.
#include "platform/sdl/events.h"

namespace eng::sdl {

// Feeds SDL events to the engine as pointer presses, moves, lifts and a back key, and keeps window
// requests as flags for the caller to take. setSizes supplies the scale for mouse points and the
// drawable size for touches, so both reach the engine in drawable pixels. Focus, window and app
// events change the visibility flags, from which updateBackground derives the audio hold. pump
// wraps the handling in beginBatch and endBatch, which lets a quick tap of the back key last for a
// frame.
void EventRouter::setSizes(int windowW, int windowH, int drawableW, int drawableH) {
    drawW_ = drawableW;
    drawH_ = drawableH;
    // A window 800 points wide with a 1600 pixel drawable gives 2, so a mouse at x = 100 lands on
    // pixel 200. A window without size keeps a scale of 1 instead of dividing by zero.
    sx_ = windowW > 0 ? float(drawableW) / float(windowW) : 1;
    sy_ = windowH > 0 ? float(drawableH) / float(windowH) : 1;
}

// The desktop's own keys: F11 or Alt+Enter for full screen, Ctrl+Q (Cmd+Q on a Mac) to quit.
bool EventRouter::isFullscreenKey(const SDL_Keysym& k) {
    const bool enter = k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER;
    return k.sym == SDLK_F11 || (enter && (k.mod & KMOD_ALT));
}

bool EventRouter::isQuitKey(const SDL_Keysym& k) { return k.sym == SDLK_q && (k.mod & (KMOD_CTRL | KMOD_GUI)); }

void EventRouter::press(Vec2 px, bool touch, int finger) { e_.pointerDown(px, touch, finger); }
void EventRouter::move(Vec2 px, int finger) { e_.pointerMove(px, finger); }
void EventRouter::lift(int finger) { e_.pointerUp(finger); }

void EventRouter::updateBackground() {
    bool bg = inBackground();
    // Several events can describe one change: losing focus and then being minimised holds the
    // audio once, on the first.
    if (bg == background_) return;
    background_ = bg;
    e_.holdAudio(Engine::AudioHold::background, bg);
}

void EventRouter::handle(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: resized_ = exposed_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false, exposed_ = true; break;
        case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
        case SDL_WINDOWEVENT_SHOWN: hidden_ = false, exposed_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED: exposed_ = true; break;
        default: break;
        }
        updateBackground();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // What was drawn into render targets must be drawn again after a reset, so it counts as an
        // exposure.
        exposed_ = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        minimised_ = true;
        updateBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        minimised_ = false;
        exposed_ = true;
        // Set here without waiting for a focus event; otherwise a focus lost earlier would keep
        // inBackground true and the audio held.
        focused_ = true;
        updateBackground();
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touches as mouse events; the finger events already carry them.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        // The mouse is pointer -1; touches are numbered from 0, so the two cannot collide.
        press({float(ev.button.x) * sx_, float(ev.button.y) * sy_}, false, -1);
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        move({float(ev.motion.x) * sx_, float(ev.motion.y) * sy_}, -1);
        break;
    case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        lift(-1);
        break;
    case SDL_FINGERDOWN: {
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, already seen as the mouse
        // SDL's finger ids can be any 64-bit value, so each touch gets a small number of its own
        // until it lifts.
        int id = nextFinger_++;
        fingers_[ev.tfinger.fingerId] = id;
        // Touch positions are fractions of the window: 0.5 across a 1280 pixel drawable is 640.
        press({ev.tfinger.x * float(drawW_), ev.tfinger.y * float(drawH_)}, true, id);
        break;
    }
    case SDL_FINGERMOTION: {
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        auto it = fingers_.find(ev.tfinger.fingerId);
        if (it != fingers_.end()) move({ev.tfinger.x * float(drawW_), ev.tfinger.y * float(drawH_)}, it->second);
        break;
    }
    case SDL_FINGERUP: {
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        auto it = fingers_.find(ev.tfinger.fingerId);
        // A lift whose press was not recorded has no number to pass on.
        if (it == fingers_.end()) break;
        int id = it->second;
        fingers_.erase(it);
        lift(id);
        // Numbers restart only when no finger is left, so none still held is given out twice: with
        // 0 and 1 down, lifting 0 makes the next touch 2.
        if (fingers_.empty()) nextFinger_ = 0;
        break;
    }
    case SDL_KEYDOWN:
        if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK ||
            ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
            if (ev.key.repeat) break;
            backDown_ = true;
            backPressedInBatch_ = true;
            // Pressing again cancels a release still held back, so down, up, down within one batch
            // leaves the key down.
            backReleasePending_ = false;
            e_.input().setBackKey(true);
        } else if (!ev.key.repeat && isFullscreenKey(ev.key.keysym)) {
            toggle_ = true;
        } else if (isQuitKey(ev.key.keysym)) {
            quit_ = true;
        }
        break;
    case SDL_KEYUP:
        if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK ||
            ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
            if (!backDown_) break;
            backDown_ = false;
            if (backPressedInBatch_) backReleasePending_ = true;  // let the game see the press for one frame
            else e_.input().setBackKey(false);
        }
        break;
    default:
        break;
    }
}

void EventRouter::beginBatch() {
    // A release held back from the previous batch goes out before this batch's events.
    if (backReleasePending_) {
        backReleasePending_ = false;
        if (!backDown_) e_.input().setBackKey(false);
    }
}

// A release in a later batch now goes straight to the engine, as the press has had its frame.
void EventRouter::endBatch() { backPressedInBatch_ = false; }

void EventRouter::pump() {
    beginBatch();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev);
    endBatch();
}

}  // namespace eng::sdl
