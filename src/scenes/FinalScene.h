// The bite judge of Scene Seven: decides whether a press point lies on the doll cake and, if so, takes a bite
// out of it (a copy of the bite mask "DepthMask" under "Mask").
#pragma once

namespace eng {
class Engine;
}

namespace scenes {

class FinalScene {
public:
    // The cake, in world units; every bound is strict (a press exactly on one takes no bite).
    static constexpr float kLeft = -1.93f, kRight = 2.11f, kBottom = -3.0f, kTop = 3.12f;
    static bool onCake(float x, float y) { return x > kLeft && x < kRight && y > kBottom && y < kTop; }

    void AddMask(eng::Engine& engine, float x, float y);
};

}  // namespace scenes
