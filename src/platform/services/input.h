// Input: the touches and the mouse of a frame, as the window or a session feeds them, and the back key.
// Needs core.h's Vec2; offers Touch and Input.
#pragma once

#include <optional>
#include <vector>

#include "platform/base/core.h"

namespace eng {

// Every finger down is a touch of its own, as on a phone; the mouse is the touch -1. Screen points are pixels,
// origin top-left, y down.
struct Touch {
    int finger = -1;      // -1 for the mouse
    Vec2 screen{};
    bool touch = false;   // a finger rather than the mouse
    bool began = false;   // went down this frame
    bool ended = false;   // lifted this frame (still listed for that frame, at its last point)
};

class Input {
public:
    // Fed by the window or the session runner before each frame.
    void pointerDown(Vec2 screen, bool touch, int fingerId);
    void pointerMove(Vec2 screen, int fingerId);
    void pointerUp(int fingerId);
    void setBackKey(bool down) {
        back_ = down;
        if (!down) backArmed_ = true;
    }

    // Read by the game during the frame: every touch, in the order they went down.
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* touch(int finger) const;

    // "The pointer": while the engine delivers a press, drag or release, the touch it is about; otherwise the
    // first touch down, or the mouse's last point when none is.
    bool pointerHeld() const { auto* t = pointer(); return t && !t->ended; }
    bool pointerPressedThisFrame() const { auto* t = pointer(); return t && t->began; }
    bool pointerReleasedThisFrame() const { auto* t = pointer(); return t && t->ended; }
    Vec2 pointerScreen() const { auto* t = pointer(); return t ? t->screen : last_; }
    bool pointerIsTouch() const { auto* t = pointer(); return t ? t->touch : lastTouch_; }
    int fingerId() const { auto* t = pointer(); return t ? t->finger : -1; }
    bool backKeyDown() const { return back_; }
    // Down, and let go at least once since the current scene was loaded: a press lasts several frames, and a
    // scene acting on "down" would otherwise act again on the press the previous scene already acted on.
    bool backKeyHeld() const { return back_ && backArmed_; }
    // Engine, at each scene load: a key still down from before must be let go first.
    void rearmBackKey() { backArmed_ = !back_; }
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool v) { cursorVisible_ = v; }

    // Engine: turns the events fed since the last frame into this frame's touches. A finger's press and lift
    // never share a frame: from the first event of a finger that already went down or up this frame, the rest
    // wait for the next one.
    void beginFrame();
    void setFocus(std::optional<int> finger) { focus_ = finger; }

private:
    const Touch* pointer() const;
    struct Event { int kind; Vec2 screen; bool touch; int finger; };
    std::vector<Event> pending_;
    std::vector<Touch> touches_;
    std::optional<int> focus_;
    bool back_ = false, backArmed_ = true, cursorVisible_ = true, lastTouch_ = false;
    Vec2 last_{};
};

}  // namespace eng
