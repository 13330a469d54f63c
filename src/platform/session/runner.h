// The runner of one session: the engine it plays, the simulated clock, the fingers, the cursors of the log and
// of the opened addresses, and the tally. The commands (commands.cpp) and the expectations (expectations.cpp)
// drive it, so its state is open to them. Internal to the session runner.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/session/session.h"
#include "platform/session/words.h"

namespace eng::session {

class Runner {
public:
    Runner(const SessionOptions& opt, std::ostream& out, const SessionScript& script)
        : opt_(opt), out_(out), script_(script) {}

    // Plays the whole script; returns the exit status of runSession.
    int run();

    Engine& eng() { return *engine_; }

    // Counts a failed line and writes it: "FILE:LINE: expected …, got …".
    void fail(const SessionCommand& c, const std::string& expected, const std::string& got);

    // The clock: one frame of the script's rate (shown and paced in a window).
    void step();
    void frames(long long n);
    long long framesFor(double seconds);

    // Each finger of the script is a touch of its own; the plain commands are finger 0. pointerDown returns false
    // (and fails the line) when the point is off the screen: a player could not touch it.
    bool pointerDown(const SessionCommand& c, Vec2 world, int finger = 0);
    void pointerUp(int finger = 0);
    // Moves in n equal steps, one a frame.
    void moveFinger(int finger, Vec2 to, long long n);
    // Where a player would put a finger on the named object (see the session-script format).
    std::optional<Vec2> pressPoint(const SessionCommand& c, const std::string& name);

    // Checks `expect` words from `from` on and counts the line.
    void expect(const SessionCommand& c, std::size_t from);
    // Advances frame by frame until the expectation `w` (from word 1) holds, for at most `within` seconds.
    void until(const SessionCommand& c, const Words& w, double within);
    // The player closes the game and opens it again: stored preferences and photos stay, nothing else.
    void restart(const SessionCommand& c, const std::optional<std::string>& scene);

    void runCommand(const SessionCommand& c);

    // Log and opened-address cursors: a check that matches moves the pending one, which the line commits.
    void commitCursors();

    const SessionOptions& opt_;
    std::unique_ptr<FolderPhotoStore> photos_;
    Reachability network_ = Reachability::localNetwork;
    AdsControl* ads_ = nullptr;
    bool closed_ = false;
    std::size_t logCursor_ = 0, openedCursor_ = 0;
    std::optional<std::size_t> pendingLogCursor_, pendingOpenedCursor_;

private:
    // A new engine for the game (the first one, or after `restart`), the stored preferences given, then the
    // first scene (a name or a build position; build position 0 when none).
    bool startEngine(const std::optional<std::string>& startScene, const std::vector<const SessionCommand*>& deferred,
                     const std::map<std::string, int>& prefs);
    Vec2 toScreen(Vec2 world);
    void pointerMove(Vec2 world, int finger);

    std::ostream& out_;
    const SessionScript& script_;
    std::unique_ptr<Engine> engine_;
    EngineConfig cfg_;
    std::filesystem::path photoDir_;
    double fps_ = 60;
    Flicks frameDt_ = 0;
    int passed_ = 0, failed_ = 0;
    struct Finger {
        bool down = false;
        Vec2 world{};
    };
    std::array<Finger, 10> fingers_{};
    std::optional<std::chrono::steady_clock::time_point> lastPresent_;
};

}  // namespace eng::session
