// Input: turning the events fed since the last frame into this frame's touches.
#include "platform/services/input.h"

#include <algorithm>

namespace eng {

// The first number of an event is its kind: 0 down, 1 move, 2 up. Events only queue here; touches
// change in beginFrame().
void Input::pointerDown(Vec2 screen, bool touch, int fingerId) { pending_.push_back({0, screen, touch, fingerId}); }
void Input::pointerMove(Vec2 screen, int fingerId) { pending_.push_back({1, screen, false, fingerId}); }
void Input::pointerUp(int fingerId) { pending_.push_back({2, {}, false, fingerId}); }

const Touch* Input::touch(int finger) const {
    for (auto& t : touches_)
        if (t.finger == finger) return &t;
    return nullptr;
}

// Prefers the focused finger while it has a touch, then the earliest touch still listed; null when
// there is none.
const Touch* Input::pointer() const {
    if (focus_)
        if (auto* t = touch(*focus_)) return t;
    return touches_.empty() ? nullptr : &touches_.front();
}

void Input::beginFrame() {
    // An ended touch stays listed for one frame so that its release can be seen, then goes here.
    std::erase_if(touches_, [](const Touch& t) { return t.ended; });
    for (auto& t : touches_) t.began = false;
    std::vector<int> changed;  // fingers that went down or up this frame
    std::size_t i = 0;
    for (; i < pending_.size(); ++i) {
        const Event& ev = pending_[i];
        // Any further event of a finger that went down or up this frame waits, with all events
        // behind it, for the next frame. A quick down and up thus shows as began in one frame and
        // ended in the next.
        if (std::find(changed.begin(), changed.end(), ev.finger) != changed.end()) break;
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.finger == ev.finger; });
        if (ev.kind == 0) {
            if (it != touches_.end()) continue;  // already down
            touches_.push_back({ev.finger, ev.screen, ev.touch, true, false});
            changed.push_back(ev.finger);
        } else if (ev.kind == 1) {
            if (it != touches_.end()) it->screen = ev.screen;
            else if (ev.finger == -1) last_ = ev.screen;  // mouse hover
        } else if (it != touches_.end()) {
            it->ended = true;
            changed.push_back(ev.finger);
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + long(i));
    if (!touches_.empty()) {
        // Without touches, both values keep what they last held.
        last_ = touches_.front().screen;
        lastTouch_ = touches_.front().touch;
    }
}

}  // namespace eng
