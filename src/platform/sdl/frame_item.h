// Internal to the frame renderer's files: what one draw of a sprite is (an Item), the overlays' canvas calls kept
// for a frame, and the blend modes and colour bytes both the placing and the drawing side use. Needs SDL and the
// engine's colours.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/render.h"

namespace eng::sdl {

inline Uint8 byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

inline SDL_BlendMode eraseMode() {
    // dst *= 1 - mask alpha, colour and alpha alike (the target holds premultiplied colour)
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

inline SDL_BlendMode premultipliedOver() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

struct FrameRenderer::Item {
    int order = 0;
    float z = 0;
    std::uint64_t serial = 0;
    int sub = 0;
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;      // software renderer: the texture's pixels
    bool opaque = false;
    bool particle = false;
    float cx = 0, cy = 0, w = 0, h = 0;  // screen centre and size, pixels
    float angle = 0;                     // degrees clockwise on screen
    bool flipX = false, flipY = false;
    Color color{};
    const std::string* group = nullptr;
    bool backdrop = false;  // covers the whole design area: may show beyond it
    bool stale = false;     // art made at another scale, drawn scaled until its own is ready
    bool exact = false;     // a sprite drawn upright at its art's own size: pixel for pixel
};

// The overlays draw onto this first: their calls are compared with the last frame's, then played onto the screen.
class FrameRenderer::RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int w, int h, float dpi, std::vector<CanvasOp>& ops) : w_(w), h_(h), dpi_(dpi), ops_(ops) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    float dpi() const override { return dpi_; }
    void fillRect(float x, float y, float w, float h, Color c) override {
        ops_.push_back({CanvasOp::Kind::fill, x, y, w, h, 0, c});
    }
    void strokeRect(float x, float y, float w, float h, float t, Color c) override {
        ops_.push_back({CanvasOp::Kind::stroke, x, y, w, h, t, c});
    }
    void fillCircle(float cx, float cy, float r, Color c) override {
        ops_.push_back({CanvasOp::Kind::circle, cx, cy, r, 0, 0, c});
    }
    void text(const std::string& s, float cx, float cy, float px, Color c) override {
        ops_.push_back({CanvasOp::Kind::text, cx, cy, px, 0, 0, c, s});
    }
    static void playBack(const std::vector<CanvasOp>& ops, Canvas& to) {
        for (const CanvasOp& op : ops) switch (op.kind) {
            case CanvasOp::Kind::fill: to.fillRect(op.x, op.y, op.w, op.h, op.color); break;
            case CanvasOp::Kind::stroke: to.strokeRect(op.x, op.y, op.w, op.h, op.t, op.color); break;
            case CanvasOp::Kind::circle: to.fillCircle(op.x, op.y, op.w, op.color); break;
            case CanvasOp::Kind::text: to.text(op.text, op.x, op.y, op.w, op.color); break;
            }
    }

private:
    int w_, h_;
    float dpi_;
    std::vector<CanvasOp>& ops_;
};

}  // namespace eng::sdl
