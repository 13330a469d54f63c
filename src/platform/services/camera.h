// The camera: how the design area is laid out on the screen, what screen edges are covered (Insets), and the
// mapping between screen pixels and the world. Needs core.h's vectors.
#pragma once

#include <cmath>

#include "platform/base/core.h"

namespace eng {

// Screen edges something else covers (a banner), in pixels.
struct Insets {
    float top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const Insets&) const = default;
};

// Orthographic, landscape: the 12.8 x 7.2 design area centred on the origin is always fully visible, laid out in
// the part of the screen the insets leave free; extra screen area shows more of the scene. The camera sits at
// z = -10 looking towards +z (smaller z is nearer).
class Camera {
public:
    static constexpr float kDesignWidth = 12.8f;
    static constexpr float kDesignHeight = 7.2f;
    static constexpr float kZ = -10.0f;

    // Nothing outside the design area can be seen or touched, whatever the screen's shape.
    static bool inDesignArea(Vec2 world) {
        return std::fabs(world.x) <= kDesignWidth / 2 && std::fabs(world.y) <= kDesignHeight / 2;
    }

    void setScreen(int widthPx, int heightPx) { w_ = widthPx; h_ = heightPx; }
    int screenWidth() const { return w_; }
    int screenHeight() const { return h_; }
    // The engine sets these every frame from its overlays (a shown banner), so nothing of the design area lies
    // under them.
    void setInsets(Insets i) { insets_ = i; }
    const Insets& insets() const { return insets_; }
    float pixelsPerUnit() const;
    Vec3 screenToWorld(Vec2 px, float depth = 0) const;  // depth: world z of the result
    Vec2 worldToScreen(Vec3 w) const;
    Vec2 screenToViewport(Vec2 px) const;                // 0..1, origin bottom-left
    Vec2 visibleSize() const;                            // world units shown (at least the design area)

private:
    Vec2 centrePx() const;  // where the world's origin is on the screen
    int w_ = 1280, h_ = 720;
    Insets insets_;
};

}  // namespace eng
