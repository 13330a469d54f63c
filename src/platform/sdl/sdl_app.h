// The SDL side of the platform: a window that shows and plays the game, sound through the game's own mixer, and
// pictures without a display (screenshots, the art's contact sheet). No SDL types here: main.cpp and the session
// runner see only the engine's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/engine/engine.h"

namespace eng::sdl {

// Tunes the process's allocator for the game's art (big pictures, short-lived, made on several threads). Once,
// as the host starts, before any picture is made; the renderer itself leaves the allocator alone.
void tuneAllocator();

// Draws the engine's current frame with the software renderer at the camera's screen size and writes a PNG.
// Needs no window and no display. `keepArt` false: its renderer and the art it made go once the picture is
// written (beside a window, which has art of its own, a second copy would otherwise stay to the next picture).
Result<> screenshot(Engine& engine, const std::filesystem::path& png, bool keepArt = true);

struct WindowOptions {
    bool fullscreen = false;
    bool vsync = true;
    bool openUrls = true;  // hand addresses to the system (off: only recorded, as in sessions)
    std::string title{};   // the window's title: the game's name
    std::filesystem::path icon{};  // an SVG drawn as the window's icon
    // Its events are the game's input. A game at rest then waits for the next event, drawing nothing; off (a
    // session script feeds the engine itself), it waits for the next frame's time only.
    bool eventsWake = true;
    // A scene asked for comes once its art is made and taken up, the scene before it playing on meanwhile (for
    // at most Engine::kMaxHeldFrames frames), so that no frame waits for art; off, it comes in the next frame, as
    // without a window (a session script's frames are then the same on any machine).
    bool artBeforeScene = true;
};

// A resizable window showing one engine. Created after the engine; the engine outlives it.
class Window {
public:
    Window(Engine& engine, WindowOptions options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ok() const;
    std::string error() const;
    // Takes the events since the last call (pointer and keys into engine.input(); overlays get presses first;
    // a resize sets the camera's screen to the drawable size; F11 or Alt+Enter toggles fullscreen, and the
    // next picture is drawn at the new size; Ctrl+Q or Cmd+Q quits; losing focus or being
    // minimised pauses the sound), draws the engine's frame and overlays, and presents it. A frame that would
    // look as the one on screen is neither drawn nor presented: with vsync the call then waits for the next
    // frame's time (events that come meanwhile are taken, for the next frame), and while the engine rests, for
    // the next event (eventsWake). Minimised or hidden, it pauses the sound device and waits for the events that
    // show the window again before it draws. False once the window was closed or the engine asked to quit.
    bool pumpAndPresent();
    // Seconds on the real clock since the window opened, less the time nobody could see it.
    double realSeconds();
    // A frame has been presented.
    bool shown() const;
    // Frames presented since the window opened.
    std::uint64_t presentedFrames() const;
#ifdef __EMSCRIPTEN__
    // Draws the engine's frame on the page's canvas at the camera's screen size and keeps the canvas picture as
    // a PNG address in the page's Module.canvasPictures[name] (sessions in the browser, for the page to compare).
    void keepCanvasPicture(const std::string& name);
    // The page is hidden (another tab in front, the screen locked) or seen again: the clock stands still meanwhile.
    void setHidden(bool hidden);
#endif

    struct Impl;

private:
    friend struct WindowAccess;
    std::unique_ptr<Impl> impl_;
};

// Sound through the game's mixer on SDL's audio device, or a silent backend (same engine-side state) when no
// audio device opens. Clips are found in `assets` (the engine's: it outlives the sound).
std::unique_ptr<AudioBackend> makeAudio(const Assets& assets);

// Photos of the frame (drawn by the software renderer, no display needed) and their thumbnails.
std::unique_ptr<PictureTaker> makePictureTaker();

// Every frame of every sprite collection in a labelled grid.
Result<> contactSheet(const std::vector<std::filesystem::path>& assetRoots, const std::filesystem::path& png);

// The class (X11) and app id (Wayland) of the windows this process opens: the desktop entry's name, so docks match
// the window to it. Before anything starts video (hasDisplay() does); a class the user set in SDL's environment
// variables is kept.
void setWindowClass(const std::string& name);

// False when no video device can be opened (no display, or only SDL's dummy drivers). A display found is kept
// open (for the process) so the window does not start video again.
bool hasDisplay();

}  // namespace eng::sdl
