// Session scripts: drive the real game headless, frame by frame, as a player would, and check what happens.
// The format is fixed (tests outside the project use it); see docs/sessions.md. Needs the engine; offers reading
// a script and running one. The runner's parts: script.cpp (reading), commands.cpp, expectations.cpp, runner.cpp.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/engine/engine.h"

namespace eng {

struct SessionCommand {
    int line = 0;
    std::vector<std::string> words;  // the command word first; quoted words unquoted
};

struct SessionScript {
    std::vector<SessionCommand> commands;
    // commands[0, setupEnd) run before the first scene opens: set-up, the device outside the game, and
    // expectations that stand before `start`.
    std::size_t setupEnd = 0;
};

// Reads a script; refused with "FILE:LINE: why" (the first line that cannot be read).
Result<SessionScript> parseSession(const std::string& text, const std::string& fileName);

// What the ads subsystem offers sessions (`ads ...`, `expect ad`, `expect banner`); set by the game.
struct AdsControl {
    std::function<void(bool)> setFill;
    std::function<void(double)> setLatency;
    std::function<bool()> close;       // false when no full-screen ad is up
    std::function<bool()> tapBanner;   // false when no banner is shown
    std::function<bool()> reward;      // false when no rewarded ad is up
    std::function<std::string()> fullScreen;             // "interstitial", "rewarded" or "none"
    std::function<bool(const std::string&)> bannerShown; // by size type code name
};

struct SessionOptions {
    std::filesystem::path script;
    EngineConfig engine;  // the host's configuration; the script's set-up lines change the screen, rate and seed
    std::optional<std::filesystem::path> shotsDir = std::filesystem::path(".");  // none: screenshots are skipped
    std::optional<std::filesystem::path> dataDir;
    bool window = false;
    // Makes the engine ready for the game (game state access, ads); called after the engine is created and
    // before the first scene opens. Throws std::exception when the session cannot run (no window, say).
    std::function<void(Engine&)> setupGame;
    // Called after setupGame: the ads control, when the game has one.
    std::function<AdsControl*(Engine&)> adsControl;
    // Renders the current frame to a PNG of the engine's screen size; null when pictures are not available.
    std::function<Result<>(Engine&, const std::filesystem::path&)> screenshot;
    // Takes photos (and makes thumbnails) for the game; null: the game keeps none. Not owned.
    PictureTaker* pictures = nullptr;
    // Where the player's photos are, for `photos player`; none: that line fails.
    std::optional<PhotoPlaces> playerPhotos;
    // Window mode: shows the frame and paces real time; returns false when the window was closed.
    std::function<bool(Engine&)> present;
    bool paced = true;  // off: frames follow each other as fast as they are drawn (benchmarks)
};

// Runs a script; writes failures and the closing "N passed, M failed" line to `out`. Returns the exit status:
// 0 all held, 1 some failed, 2 the script cannot be read or the session cannot start.
int runSession(const SessionOptions& options, std::ostream& out);

}  // namespace eng
