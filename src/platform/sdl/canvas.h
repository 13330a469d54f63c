// Text and overlay drawing on an SDL renderer: strings made into textures with the game's one font, and the
// Canvas overlays draw on in screen pixels. Needs SDL and the font; offers TextCache and SdlCanvas.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/sdl/text.h"

namespace eng::sdl {

// Text rendered with the game's one font, cached per string and pixel height.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* r) : r_(r) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    // White text (tint it with colour mod); null when there is no font or nothing to draw.
    SDL_Texture* get(const std::string& s, int px, int& w, int& h);
    // The font is fonts/DejaVuSans.ttf in the first of the asset roots that has it; empty when none does.
    static constexpr const char* kFontFile = "DejaVuSans.ttf";
    static std::string fontPath(const std::vector<std::filesystem::path>& assetRoots);
    void lookForFontIn(const std::vector<std::filesystem::path>& assetRoots);  // before the first text
    // Between frames only: textures handed out earlier stay valid until then. True when it let them go.
    bool trim();

private:
    struct Tex { SDL_Texture* t; int w, h; };
    SDL_Renderer* r_;
    std::unique_ptr<Font> font_;
    std::vector<std::filesystem::path> fontRoots_;
    bool fontTried_ = false;
    std::map<std::pair<std::string, int>, Tex> textures_;
};

// Overlay drawing in screen pixels.
class SdlCanvas : public Canvas {
public:
    SdlCanvas(SDL_Renderer* r, TextCache& text, int w, int h, float dpi) : r_(r), text_(text), w_(w), h_(h), dpi_(dpi) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    float dpi() const override { return dpi_; }
    void fillRect(float x, float y, float w, float h, Color c) override;
    void strokeRect(float x, float y, float w, float h, float thickness, Color c) override;
    void fillCircle(float cx, float cy, float r, Color c) override;
    void text(const std::string& s, float cx, float cy, float px, Color c) override;

private:
    void setColor(Color c);
    SDL_Renderer* r_;
    TextCache& text_;
    int w_, h_;
    float dpi_;
};

}  // namespace eng::sdl
