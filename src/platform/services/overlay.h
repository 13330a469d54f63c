// Overlays drawn over the game (a test ad) and the canvas they draw on, in screen pixels. Needs core.h's colours
// and the camera's Insets (the edges an overlay covers).
#pragma once

#include <string>

#include "platform/base/core.h"
#include "platform/services/camera.h"

namespace eng {

// Drawing surface handed to overlays, in screen pixels (origin top-left).
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual float dpi() const = 0;
    virtual void fillRect(float x, float y, float w, float h, Color c) = 0;
    virtual void strokeRect(float x, float y, float w, float h, float thickness, Color c) = 0;
    virtual void fillCircle(float cx, float cy, float r, Color c) = 0;
    // Text centred on (cx, cy), `px` pixels high.
    virtual void text(const std::string& s, float cx, float cy, float px, Color c) = 0;
};

// Something drawn over the game, such as a test ad. An overlay that blocks the game stops game frames while it
// is up (as a full-screen ad does on a phone) and takes the pointer.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual bool blocksGame() const { return false; }
    virtual void draw(Canvas&) {}
    // A pointer press at a screen point; true when the overlay took it (the game does not see it).
    virtual bool press(Vec2 /*screenPx*/) { return false; }
    // Real time passing while the overlay is up (even when game frames are stopped).
    virtual void tick(double /*realSeconds*/) {}
    // The screen edges it covers while the game runs (a banner along the bottom), on a w x h screen at dpi.
    virtual Insets covers(int /*w*/, int /*h*/, float /*dpi*/) const { return {}; }
};

}  // namespace eng
