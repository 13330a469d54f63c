// The camera's layout of the design area and its screen/world mapping.
#include "platform/services/camera.h"

#include <algorithm>

namespace eng {

// The tighter direction decides: 2400 x 1080 without insets gives min(187.5, 150) = 150. The floor
// of 1 pixel keeps the scale above zero for the divisions elsewhere.
float Camera::pixelsPerUnit() const {
    float fw = std::max(1.f, float(w_) - insets_.left - insets_.right);
    float fh = std::max(1.f, float(h_) - insets_.top - insets_.bottom);
    return std::min(fw / kDesignWidth, fh / kDesignHeight);
}

// With a top inset of 100 on a height of 720, the centre lies at 100 + 620 / 2 = 410.
Vec2 Camera::centrePx() const {
    return {insets_.left + (float(w_) - insets_.left - insets_.right) / 2,
            insets_.top + (float(h_) - insets_.top - insets_.bottom) / 2};
}

Vec3 Camera::screenToWorld(Vec2 px, float depth) const {
    float ppu = pixelsPerUnit();
    Vec2 c = centrePx();
    return {(px.x - c.x) / ppu, (c.y - px.y) / ppu, depth};
}

Vec2 Camera::worldToScreen(Vec3 w) const {
    float ppu = pixelsPerUnit();
    Vec2 c = centrePx();
    return {w.x * ppu + c.x, c.y - w.y * ppu};
}

// Measured over the whole screen, insets included.
Vec2 Camera::screenToViewport(Vec2 px) const { return {px.x / float(w_), 1.0f - px.y / float(h_)}; }

Vec2 Camera::visibleSize() const {
    float ppu = pixelsPerUnit();
    return {float(w_) / ppu, float(h_) / ppu};
}

}  // namespace eng
