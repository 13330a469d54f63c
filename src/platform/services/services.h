// Device services the game reaches through the engine: input, camera, stored preferences, network
// reachability, opening addresses, the asset catalogue, audio output and overlays (the ads SDK draws its test ads
// through one).
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/core.h"
#include "platform/base/event.h"

namespace eng {

// ---- input ---------------------------------------------------------------------------------------------------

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

// ---- camera ----------------------------------------------------------------------------------------------------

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

// ---- stored preferences ----------------------------------------------------------------------------------------

// What a preference file holds: the values of its good lines, and the numbers of the lines that could not be
// read (a bad line is skipped, never the whole file).
struct PrefsText {
    std::map<std::string, int> values;
    std::vector<int> badLines;
    bool complete = false;  // header first, "end" last, every line read
};

// Integers by key. With a file, every write is atomic (temporary file, flush, rename) so a crash leaves either
// the old or the new values. A file that is not wholly readable gives what it can, is reported in the log, and
// is kept beside as "<file>.bad" before it is ever rewritten, so that nothing a parent set is silently lost.
class Prefs {
public:
    Prefs() = default;                              // in memory only (sessions, tests)
    Prefs(std::filesystem::path file, std::string header);  // persisted, under the app's header line
    // The player's own file for the app's folder name (under XDG_DATA_HOME or HOME); none when neither names an
    // absolute folder, rather than a file wherever the game was started.
    static std::optional<std::filesystem::path> playerFile(const std::string& appFolder);
    int getInt(const std::string& key, int def) const;
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void remove(const std::string& key);
    void clearAll();
    const std::map<std::string, int>& all() const { return values_; }
    // Raised after a value is set or removed (with its key; empty when all were cleared), so that what depends
    // on a preference follows it without reading it every frame.
    Event<const std::string&> changed;

    // The file format, for tests and the fuzzer: "key=value" lines under the app's header line, closed by "end";
    // CRLF line ends are read too.
    static PrefsText parse(const std::string& text, const std::string& headerLine);
    static std::string serialise(const std::map<std::string, int>& values, const std::string& headerLine);
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kMaxBadCopyBytes = 16u << 20;  // an unreadable file larger than this is left alone

private:
    void save();
    void removeStaleTemporaries() const;
    bool keepBadFile();
    std::optional<std::filesystem::path> file_;
    std::string header_;
    std::map<std::string, int> values_;
    bool keepBeforeWrite_ = false;  // the file on disk was not wholly read: back it up before replacing it
};

// ---- network ---------------------------------------------------------------------------------------------------

enum class Reachability { notReachable, carrierData, localNetwork };

class Network {
public:
    Reachability reachability() const;  // the override when set, else a real check of the device's interfaces
    void setOverride(std::optional<Reachability> r) { override_ = r; }

private:
    std::optional<Reachability> override_;
};

// ---- addresses -------------------------------------------------------------------------------------------------

// Only web pages and the store may be opened: any other address from data (a file, an option-like word) is
// refused with a log line and never reaches the system.
class UrlOpener {
public:
    void open(const std::string& address);        // recorded; handed to the system when a handler is set
    static bool allowed(const std::string& address);
    const std::vector<std::string>& opened() const { return opened_; }
    void setHandler(std::function<void(const std::string&)> h) { handler_ = std::move(h); }
    void setLimit(std::size_t n) { limit_ = n; }  // keep about the last n addresses (0: all)

private:
    std::vector<std::string> opened_;
    std::size_t limit_ = 0;
    std::function<void(const std::string&)> handler_;
};

// ---- assets ----------------------------------------------------------------------------------------------------

// Knows which sprite frames and sound clips exist, their sizes and lengths, without loading pixels or samples.
class Assets {
public:
    explicit Assets(std::vector<std::filesystem::path> roots);

    bool hasFrame(const std::string& collection, const std::string& frame) const;
    Vec2 frameSize(const std::string& collection, const std::string& frame) const;  // world units
    std::optional<std::filesystem::path> framePath(const std::string& collection, const std::string& frame) const;
    std::vector<std::string> collections() const;
    std::vector<std::string> frames(const std::string& collection) const;

    // Frames made while the game runs (photos): a PNG or SVG file shown as a frame of `collection`, `size` in
    // world units. Such a collection holds only frames added this way.
    void addFrame(const std::string& collection, const std::string& frame, const std::filesystem::path& file,
                  Vec2 size);
    void removeFrame(const std::string& collection, const std::string& frame);

    bool hasSound(const std::string& clip) const;
    double soundLength(const std::string& clip) const;  // seconds; 0 when unknown
    std::optional<std::filesystem::path> soundPath(const std::string& clip) const;

    const std::vector<std::filesystem::path>& roots() const { return roots_; }

private:
    struct FrameInfo { std::filesystem::path path; Vec2 size; };
    struct Collection { std::map<std::string, FrameInfo> frames; };
    const Collection* collection(const std::string& name) const;
    std::vector<std::filesystem::path> roots_;
    mutable std::map<std::string, std::optional<Collection>> collections_;
    mutable std::map<std::string, std::optional<std::pair<std::filesystem::path, double>>> sounds_;
};

// Reads width/height of an SVG file (100 SVG px = 1 world unit). Exposed for tests.
std::optional<Vec2> readSvgSize(const std::filesystem::path& file);
// Length in seconds of an Ogg Vorbis file, from its headers and its last page (nothing is decoded).
std::optional<double> readOggLength(const std::filesystem::path& file);

// ---- audio output ----------------------------------------------------------------------------------------------

// Where sound goes. The engine keeps every source's state itself; a backend only makes the noise.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const void* source, const std::string& clip, bool loop, float volume) = 0;
    virtual void stop(const void* source) = 0;
    virtual void oneShot(const std::string& clip, float volume) = 0;
    virtual void setPaused(bool paused) = 0;  // the app went to the background, or a full-screen ad is up
    // The last scene's objects are gone: clips that nothing plays any more may be let go.
    virtual void sceneEnded() {}
    // Once a frame, on the game's thread: a backend follows its device here (unplugged, or another made the
    // default).
    virtual void update() {}
};

// ---- overlays --------------------------------------------------------------------------------------------------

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
