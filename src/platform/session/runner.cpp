// The runner of one session (see runner.h): set-up, the engine's start and restart, the clock, the fingers and
// the tally; and runSession, which reads a script and plays it.
#include "platform/session/runner.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <thread>

#include <stdlib.h>

#include "platform/session/commands.h"
#include "platform/session/expectations.h"

namespace fs = std::filesystem;

namespace eng::session {

namespace {

// Makes a new, uniquely named folder under the system's temporary one. mkdtemp overwrites the
// XXXXXX of its argument in place, so the pattern is copied to a writable, null-terminated buffer
// and the real name is read back from there. An empty path means the folder could not be made;
// run() then goes on without a photo store.
fs::path makeTempFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "session-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return {};
    return fs::path(buf.data());
}

}  // namespace

// Works in a fixed order: set-up lines, photo store, engine, the other lines, tally, teardown.
// Returns 2 when starting the engine threw, 1 when anything was counted as failed, the first scene
// included, and 0 otherwise.
int Runner::run() {
    // Setup commands.
    std::size_t i = 0;
    EngineConfig cfg = opt_.engine;
    if (opt_.dataDir) cfg.sceneDir = *opt_.dataDir;
    std::string startScene;
    bool startGiven = false;
    // Lines before the first frame that need the engine, in script order: pref, game, the device outside
    // the game, expectations on the state before the first scene.
    std::vector<const SessionCommand*> deferred;
    // Set-up lines go two ways: those that only shape the configuration are folded into cfg here,
    // the others wait in `deferred` for an engine to act on. When a word is given twice, the later
    // line wins.
    for (; i < script_.setupEnd; ++i) {
        const auto& c = script_.commands[i];
        const auto& w = c.words;
        if (w[0] == "start") { startScene = w[1]; startGiven = true; }
        else if (w[0] == "fps") fps_ = num(w[1]);
        else if (w[0] == "screen") {
            cfg.screenWidth = int(num(w[1]));
            cfg.screenHeight = int(num(w[2]));
            if (w.size() > 3) cfg.dpi = float(num(w[3]));
        } else if (w[0] == "seed") cfg.seed = std::uint64_t(std::llround(num(w[1])));
        else if (w[0] == "language") cfg.languages = {w[1]};
        else deferred.push_back(&c);
    }
    cfg.refreshRate = float(fps_);
    // Kept as a member because a restart builds its engine from the same configuration.
    cfg_ = cfg;
    // The log is shared by the whole process while this runner's cursor starts at 0, so lines left
    // from an earlier run would otherwise satisfy this script's expectations.
    Log::clear();
    // The session's photos live in a folder of its own, gone when it ends, unless the script asks for the
    // player's (which then stay).
    bool player = std::any_of(script_.commands.begin(), script_.commands.begin() + std::ptrdiff_t(script_.setupEnd),
                              [](const SessionCommand& c) { return isPlayerPhotos(c.words); });
    std::optional<PhotoPlaces> places;
    if (player) {
        places = opt_.playerPhotos;
    } else {
        photoDir_ = makeTempFolder();
        if (!photoDir_.empty())
            places = PhotoPlaces{photoDir_ / "photos", photoDir_ / "thumbnails", opt_.engine.photoPrefix};
    }
    if (places)
        photos_ = std::make_unique<FolderPhotoStore>(
            *places, [this](const fs::path& png) -> Result<std::vector<std::uint8_t>> {
                // Called by the store when it needs a thumbnail; it reports a failure instead when
                // the session has no picture maker.
                if (!opt_.pictures) return eng::fail("cannot be made");
                return opt_.pictures->thumbnail(png);
            });
    bool loaded = false, started = true;
    try {
        loaded = startEngine(startGiven ? std::optional<std::string>(startScene) : std::nullopt, deferred, {});
    } catch (const std::exception& ex) {
        // Nothing of the script ran: that is no pass.
        out_ << opt_.script.string() << ":0: the session cannot start: " << ex.what() << "\n";
        started = false;
    }
    if (started) {
        // A first scene that does not open counts as one failure, and the script still plays,
        // since an engine exists.
        if (!loaded) {
            std::string why = eng().lastLoadError() ? eng().lastLoadError()->what() : std::string("no such scene");
            out_ << opt_.script.string() << ":0: expected the first scene to open, got " << why << "\n";
            ++failed_;
        }
        // Goes on from where the set-up loop stopped. Closing the window, or a restart that threw,
        // sets closed_ and ends the script early; the tally is still written.
        for (; i < script_.commands.size() && !closed_; ++i) runCommand(script_.commands[i]);
        out_ << passed_ << " passed, " << failed_ << " failed\n";
    }
    // Tweens and sequences belong to this engine: end them before the next run.
    engine_.reset();
    // The engine was handed a raw pointer to this store, so the engine goes first, then the store,
    // then the folder.
    photos_.reset();
    // photoDir_ is filled only for the temporary folder, so the player's own photos are not
    // deleted here.
    if (!photoDir_.empty()) {
        std::error_code ec;
        fs::remove_all(photoDir_, ec);
    }
    if (!started) return 2;
    return failed_ == 0 ? 0 : 1;
}

// The order matters: preferences go in before the game's set-up runs, and the deferred lines come
// after the set-up and the ads control but before a scene is loaded. Returns whether the first
// scene opened; exceptions are left to the caller.
bool Runner::startEngine(const std::optional<std::string>& startScene,
                         const std::vector<const SessionCommand*>& deferred, const std::map<std::string, int>& prefs) {
    engine_ = std::make_unique<Engine>(cfg_);
    Engine& e = *engine_;
    e.network().setOverride(network_);
    e.setPictureTaker(opt_.pictures);
    e.setPhotoStore(photos_.get());
    for (auto& [k, v] : prefs) e.prefs().setInt(k, v);
    if (opt_.setupGame) opt_.setupGame(e);
    if (opt_.adsControl) ads_ = opt_.adsControl(e);
    for (auto* c : deferred) runCommand(*c);
    frameDt_ = toFlicks(1.0 / fps_);
    if (!startScene) return !e.buildList().empty() && e.loadSceneNow(e.buildList()[0]);
    long long idx;
    // A number inside the build list is a position: with three scenes, "2" opens the last one. "3"
    // or "-1" falls through and is tried as a scene name.
    if (toInt(*startScene, idx) && idx >= 0 && idx < (long long)e.buildList().size())
        return e.loadSceneNow(e.buildList()[std::size_t(idx)]);
    return e.loadSceneNow(*startScene);
}

void Runner::restart(const SessionCommand& c, const std::optional<std::string>& scene) {
    // The preferences are copied out while the old engine still exists, and finger 0 is lifted on
    // it too, because pointerUp reaches the engine. The old engine is then destroyed before
    // startEngine makes the next, so the two do not overlap.
    auto prefs = eng().prefs().all();
    pointerUp();
    engine_.reset();
    try {
        if (!startEngine(scene, {}, prefs)) fail(c, "the game to open again", "the first scene did not open");
    } catch (const std::exception& ex) {
        fail(c, "the game to open again", ex.what());
        closed_ = true;  // no game to go on with
    }
}

void Runner::runCommand(const SessionCommand& c) {
    if (const Verb* v = findVerb(c.words[0]); v && v->run) v->run(*this, c);
}

void Runner::fail(const SessionCommand& c, const std::string& expected, const std::string& got) {
    ++failed_;
    out_ << opt_.script.string() << ":" << c.line << ": expected " << printable(expected) << ", got "
         << printable(got) << "\n";
}

// ---- the clock ---------------------------------------------------------------------------------------------------

void Runner::step() {
    Engine& e = eng();
    e.tick(toSeconds(frameDt_));
    // Without a window the frame ends at the tick, so a session plays as fast as the machine
    // allows.
    if (opt_.window && opt_.present) {
        if (!opt_.present(e)) closed_ = true;
        if (!opt_.paced) return;
        auto target = std::chrono::duration<double>(1.0 / fps_);
        auto now = std::chrono::steady_clock::now();
        // Sleeps for what is left of the frame: at 50 frames a second the target is 20 ms, so
        // after 5 ms of work it waits 15 ms. The first frame has no earlier time to measure from
        // and does not wait.
        if (lastPresent_ && now - *lastPresent_ < target) std::this_thread::sleep_for(target - (now - *lastPresent_));
        lastPresent_ = std::chrono::steady_clock::now();
    }
}

void Runner::frames(long long n) {
    for (long long k = 0; k < n && !closed_; ++k) step();
}

long long Runner::framesFor(double seconds) {
    // Rounds up to whole frames, after cutting off floating-point noise at nine decimals. At 100
    // frames a second 0.07 s multiplies to slightly more than 7; without the rounding, ceil would
    // make that 8 frames.
    double prod = seconds * fps_;
    prod = std::round(prod * 1e9) / 1e9;
    return static_cast<long long>(std::ceil(prod));
}

// ---- the fingers -------------------------------------------------------------------------------------------------

Vec2 Runner::toScreen(Vec2 world) { return eng().camera().worldToScreen({world.x, world.y, 0}); }

bool Runner::pointerDown(const SessionCommand& c, Vec2 world, int finger) {
    Engine& e = eng();
    Vec2 s = toScreen(world);
    // Points on the edge count as on the screen. A refused press returns before the finger's state
    // is touched.
    if (s.x < 0 || s.y < 0 || s.x > float(e.camera().screenWidth()) || s.y > float(e.camera().screenHeight())) {
        fail(c, "a point on the screen", "screen point " + fmt(s.x) + " " + fmt(s.y) + " (world " +
                                             fmt(world.x) + " " + fmt(world.y) + ")");
        return false;
    }
    Finger& f = fingers_[std::size_t(finger)];
    f.world = world;
    e.pointerDown(s, true, finger);
    f.down = true;
    return true;
}

void Runner::pointerMove(Vec2 world, int finger) {
    Finger& f = fingers_[std::size_t(finger)];
    // The place is remembered even while the finger is up, so a later move starts from there; the
    // engine hears only of fingers that are down.
    f.world = world;
    if (f.down) eng().pointerMove(toScreen(world), finger);
}

void Runner::pointerUp(int finger) {
    Finger& f = fingers_[std::size_t(finger)];
    if (f.down) eng().pointerUp(finger);
    f.down = false;
}

void Runner::moveFinger(int finger, Vec2 to, long long n) {
    Vec2 from = fingers_[std::size_t(finger)].world;
    for (long long s = 1; s <= n && !closed_; ++s) {
        // Each position is worked out from the fixed starting point, so rounding does not add up
        // over the steps. From x 0 to 10 with n = 4 the finger passes 2.5, 5, 7.5 and 10.
        float t = float(s) / float(n);
        pointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, finger);
        step();
    }
}

std::optional<Vec2> Runner::pressPoint(const SessionCommand& c, const std::string& name) {
    Engine& e = eng();
    Object* o = e.find(name);
    if (!o) { fail(c, "an active object \"" + name + "\"", "none"); return std::nullopt; }
    if (!o->collider()) { fail(c, "\"" + name + "\" to have a collider", "none"); return std::nullopt; }
    Vec2 p = o->position().xy();
    if (e.pick(p) == o) return p;
    const BoxCollider* col = o->collider();
    bool onStage = Camera::inDesignArea(p);
    for (int row = 0; row < 5; ++row)
        for (int colI = 0; colI < 5; ++colI) {
            // Tries the centres of a 5 by 5 grid over the collider, top row first. For a box 10
            // wide the columns lie at -4, -2, 0, 2 and 4 from its centre, so no point falls on the
            // very edge.
            float lx = col->center.x + ((float(colI) + 0.5f) / 5.f - 0.5f) * col->size.x;
            float ly = col->center.y + (0.5f - (float(row) + 0.5f) / 5.f) * col->size.y;
            Vec2 w = o->localToWorld({lx, ly, 0}).xy();
            if (e.pick(w) == o) return w;
            onStage = onStage || Camera::inDesignArea(w);
        }
    // Waiting off stage, an object cannot be touched however wide the screen.
    if (!onStage) fail(c, "\"" + name + "\" on stage", "at " + fmt(p.x) + " " + fmt(p.y));
    else fail(c, "a point of \"" + name + "\" that nothing covers", "none");
    return std::nullopt;
}

// ---- expectations ------------------------------------------------------------------------------------------------

void Runner::expect(const SessionCommand& c, std::size_t from) {
    std::string what;
    bool broken;
    std::string got = checkExpectation(*this, c.words, from, what, broken);
    commitCursors();
    if (got.empty()) ++passed_;
    else fail(c, what, got);
}

void Runner::until(const SessionCommand& c, const Words& w, double within) {
    long long limit = framesFor(within);
    std::string what, got;
    bool broken = false;
    // The first check comes before any frame, so an expectation that already holds costs no time.
    // With a limit of 3 there are up to four checks and three frames.
    for (long long n = 0;; ++n) {
        got = checkExpectation(*this, w, 1, what, broken);
        if (got.empty() || broken || n >= limit || closed_) break;
        // Only the frame it holds in moves the cursors.
        pendingLogCursor_.reset();
        pendingOpenedCursor_.reset();
        step();
    }
    commitCursors();
    if (got.empty()) ++passed_;
    else fail(c, what + " within " + fmt(within) + " s", got);
}

void Runner::commitCursors() {
    if (pendingLogCursor_) { logCursor_ = *pendingLogCursor_; pendingLogCursor_.reset(); }
    if (pendingOpenedCursor_) { openedCursor_ = *pendingOpenedCursor_; pendingOpenedCursor_.reset(); }
}

}  // namespace eng::session

namespace eng {

// Reading and parsing come first and end with status 2 and a message, so a script with a bad line
// plays nothing at all.
int runSession(const SessionOptions& options, std::ostream& out) {
    auto text = readFileSafely(options.script, session::kMaxScriptBytes);
    if (!text) {
        out << printable(options.script.string()) << ":0: cannot read the script: " << text.error() << "\n";
        return 2;
    }
    auto script = parseSession(*text, options.script.string());
    if (!script) {
        out << script.error() << "\n";
        return 2;
    }
    session::Runner r(options, out, *script);
    return r.run();
}

}  // namespace eng
