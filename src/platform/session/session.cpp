/*
 * Reads a session script into checked commands, then plays them against a game engine on a
 * simulated clock, writing the lines that failed and a tally. Parsing splits lines into words and
 * finds the row for the first word in a table, where a row pairs a shape check with an action; one
 * bad line refuses the whole script before anything runs. Playing folds the leading set-up lines
 * into the engine's configuration or holds them until the engine exists, then runs the rest in
 * order. The actions share the runner's state: engine, fingers, cursors into the log and opened
 * addresses, tally, and the flag that ends play early. Actions convert words without testing them
 * again, so a command must have passed its shape check first.
 */
#include "platform/session/session.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <stdlib.h>

#include "platform/scene/tween.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

// ---- parsing -----------------------------------------------------------------------------------------------------

bool toNumber(const std::string& s, double& out) {
    // Takes an optional sign, digits and at most one dot, with at least one digit: "-.5" and "3."
    // pass; "1e5", "0x10", "inf" and "." do not. The scan is needed because strtod alone would
    // accept exponents and hex, and would stop quietly at trailing junk.
    if (s.empty()) return false;
    std::size_t i = 0;
    if (s[i] == '-' || s[i] == '+') ++i;
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digits = true;
        else if (s[i] == '.' && !dot) dot = true;
        else return false;
    }
    if (!digits) return false;
    out = std::strtod(s.c_str(), nullptr);
    // A very long row of digits passes the scan but overflows to infinity in strtod, so the result
    // is tested too. `out` has been written by then even when the answer is false.
    return std::isfinite(out);
}

// Whole numbers in scripts are ints of the game (orders, counts, preferences): a value past that range is a bad
// number, not a wrapped one.
bool toInt(const std::string& s, long long& out) {
    double d;
    // A dot is refused whatever follows it, so "5.0" is not a whole number. On failure `out` is
    // left as it was.
    if (!toNumber(s, d) || s.find('.') != std::string::npos) return false;
    if (d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<long long>(d);
    return true;
}

bool isBool(const std::string& s) { return s == "true" || s == "false"; }

// Bounds that keep a script's numbers in what the runner can do: durations like `wait`, world points well
// beyond any screen, and screens a picture of which stays well under a gigabyte.
constexpr double kMaxSeconds = 1e6;
// Applies to x and y alike, in both directions from zero.
constexpr double kMaxCoordinate = 1e6;
// At four bytes a pixel, 8192 by 8192 comes to 268,435,456 bytes, a quarter of a gigabyte.
constexpr long long kMaxScreenSide = 8192;
constexpr double kMaxDpi = 2000;
// 16 shifted left by 20 is 16,777,216 bytes, the limit handed to the file reader.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// Zero is allowed, a negative duration is not. At the highest frame rate the `fps` command takes,
// 10000, the longest duration makes 1e10 frames, which fits the long long used for counting them.
bool isSeconds(const std::string& s) {
    double d;
    return toNumber(s, d) && d >= 0 && d <= kMaxSeconds;
}

// Splits a line at blanks; a carriage return counts as one, so files with Windows line ends read
// the same. Returns false with the reason in `why` only for an unclosed quote. `out` is appended
// to, so the caller passes an empty list.
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& why) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        // A comment may start right behind a word: `tap Ball#1` gives `tap` and `Ball`. To keep a
        // # in a name it has to be quoted.
        if (c == '#') break;
        if (c == '"') {
            // Quotes keep blanks and # in one word, and "" gives an empty word. There is no
            // escape, so a quoted word cannot contain a quote. A quote in the middle of a bare
            // word is an ordinary character.
            auto close = line.find('"', i + 1);
            if (close == std::string::npos) { why = "unclosed quote"; return false; }
            out.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

// Checks the shape of an expectation (words after "expect"); returns "" when fine.
std::string checkExpectation(const std::vector<std::string>& w, std::size_t from) {
    // n counts the expectation's name and what follows it; `from` must not be past the end, or the
    // subtraction would wrap. For `expect quit`, from is 1 and n is 1.
    auto n = w.size() - from;
    if (n == 0) return "expectation missing";
    const std::string& k = w[from];
    // Indexes are relative to the expectation's name: 0 is the name, 1 mostly an object, 2 and up
    // the values.
    auto numAt = [&](std::size_t i) {
        double d;
        return from + i < w.size() && toNumber(w[from + i], d);
    };
    // Bounds the words after the name, both ends included. It has to pass before w[from + 1] or
    // later words are read directly.
    auto need = [&](std::size_t lo, std::size_t hi) -> std::string {
        if (n - 1 < lo || n - 1 > hi) return "wrong number of words for \"" + k + "\"";
        return "";
    };
    if (k == "scene" || k == "exists" || k == "missing" || k == "quit") {
        if (k == "quit") return need(0, 0);
        return need(1, 1);
    }
    if (k == "active" || k == "playing" || k == "audible" || k == "draggable") {
        if (auto e = need(2, 2); !e.empty()) return e;
        if (!isBool(w[from + 2])) return "expected true or false, got \"" + w[from + 2] + "\"";
        return "";
    }
    if (k == "position" || k == "local-position") {
        // Object, x, y and an optional tolerance: `position Ball 1 2 0.5` has four words after the
        // name, the most allowed.
        if (auto e = need(3, 4); !e.empty()) return e;
        for (std::size_t i = 2; i < n; ++i)
            if (!numAt(i)) return "bad number \"" + w[from + i] + "\"";
        return "";
    }
    if (k == "scale") {
        // Object, x, y, then optionally z and, only after z, a tolerance. A third number is
        // therefore z; check() reads the words the same way.
        if (auto e = need(3, 5); !e.empty()) return e;
        for (std::size_t i = 2; i < n; ++i)
            if (!numAt(i)) return "bad number \"" + w[from + i] + "\"";
        return "";
    }
    if (k == "rotation" || k == "alpha") {
        if (auto e = need(2, 3); !e.empty()) return e;
        // check() narrows angles to float. Near 1e6 neighbouring floats are 0.0625 apart, still
        // finer than the default rotation tolerance of 0.1.
        for (std::size_t i = 2; i < n; ++i)
            if (!numAt(i) || std::fabs(std::strtod(w[from + i].c_str(), nullptr)) > 1e6)
                return "bad number \"" + w[from + i] + "\"";
        return "";
    }
    if (k == "order" || k == "children") {
        if (auto e = need(2, 2); !e.empty()) return e;
        long long v;
        if (!toInt(w[from + 2], v)) return "bad whole number \"" + w[from + 2] + "\"";
        return "";
    }
    if (k == "frame" || k == "parent" || k == "message") return need(2, 2);
    if (k == "button") {
        if (auto e = need(2, 2); !e.empty()) return e;
        if (w[from + 2] != "enabled" && w[from + 2] != "disabled") return "expected enabled or disabled";
        return "";
    }
    if (k == "game") return need(2, 2);
    if (k == "field") return need(3, 3);
    if (k == "pref") return need(2, 2);
    if (k == "log" || k == "no-log" || k == "log-starts" || k == "opened") return need(1, 1);
    if (k == "log-count") {
        if (auto e = need(2, 2); !e.empty()) return e;
        long long v;
        if (!toInt(w[from + 2], v)) return "bad whole number \"" + w[from + 2] + "\"";
        return "";
    }
    if (k == "photos") {
        if (auto e = need(1, 1); !e.empty()) return e;
        long long v;
        // A count of stored photos cannot be below zero, and check() casts this number to an
        // unsigned type.
        if (!toInt(w[from + 1], v) || v < 0) return "bad whole number \"" + w[from + 1] + "\"";
        return "";
    }
    if (k == "opened-count") {
        if (auto e = need(1, 1); !e.empty()) return e;
        long long v;
        if (!toInt(w[from + 1], v)) return "bad whole number \"" + w[from + 1] + "\"";
        return "";
    }
    if (k == "ad") {
        if (auto e = need(1, 1); !e.empty()) return e;
        const auto& v = w[from + 1];
        if (v != "interstitial" && v != "rewarded" && v != "none") return "expected interstitial, rewarded or none";
        return "";
    }
    if (k == "banner") {
        if (auto e = need(2, 2); !e.empty()) return e;
        if (w[from + 2] != "shown" && w[from + 2] != "hidden") return "expected shown or hidden";
        return "";
    }
    return "unknown expectation \"" + k + "\"";
}

using Words = std::vector<std::string>;

// Bounds the words after the command's own name, so w must hold at least that name. An empty
// result means the count fits, and the shape checks may then index up to `lo` freely.
std::string count(const Words& w, std::size_t lo, std::size_t hi) {
    const std::size_t n = w.size() - 1;
    if (n < lo || n > hi) return "wrong number of words for \"" + w[0] + "\"";
    return "";
}

// A game-state value: true or false, or numbers (one, or X,Y,Z) the game's fields can hold: a whole number is an
// int, a decimal one a float. Words that do not look like a number are the game's to read.
std::string gameValue(const std::string& v) {
    if (isBool(v)) return "";
    std::stringstream parts(v);
    for (std::string p; std::getline(parts, p, ',');) {
        // Something that starts with a digit, sign or dot is meant as a number and has to be one,
        // so "12abc" is refused rather than passed on as a word.
        const bool numeric = !p.empty() && (std::isdigit(static_cast<unsigned char>(p[0])) || p[0] == '-' ||
                                            p[0] == '+' || p[0] == '.');
        // A single word such as "easy" goes to the game as it is. With a comma the value is taken
        // as a vector, so "1,x" fails at its second part.
        if (!numeric && v.find(',') == std::string::npos) return "";
        double d;
        long long i;
        // The dot decides the type: 3000000000 is refused as too big for an int, while
        // 3000000000.0 passes as a float. The bound on decimals is the largest finite float.
        const bool whole = p.find('.') == std::string::npos;
        if (!toNumber(p, d) || (whole ? !toInt(p, i) : std::fabs(d) > 3.4028234e38))
            return "bad number \"" + v + "\"";
    }
    return "";
}

// Points (x y) from `from`, then a duration when the command takes one.
std::string nums(const Words& w, std::size_t from, std::size_t to) {
    // Also stops at the last word, so an optional duration may be absent; whether the points
    // themselves are there is for count() to settle beforehand.
    for (std::size_t i = from; i <= to && i < w.size(); ++i) {
        double d;
        // The first two positions are coordinates, the third a duration. In `move -3 4 2`, with
        // from = 1, -3 and 4 are tested against the coordinate bound and 2 as seconds; a -2 in
        // that place would be refused.
        bool seconds = i >= from + 2;
        if (!toNumber(w[i], d) || (seconds ? d < 0 || d > kMaxSeconds : std::fabs(d) > kMaxCoordinate))
            return "bad number \"" + w[i] + "\"";
    }
    return "";
}

// Declared ahead because an action takes the runner by reference, while the table of rows sits
// inside the runner class.
class Runner;
// One command of the format. The members are plain function pointers, so the lambdas in the table
// cannot capture; an action gets what it needs from the runner and the command. `run` may be null,
// `shape` may not, since checkCommand calls it untested.
struct Verb {
    std::string_view name;
    std::string (*shape)(const Words& w);
    void (*run)(Runner& r, const SessionCommand& c);
};
// Declared here because checkCommand needs it before the table has been defined. Gives null for a
// name that is not in the table.
const Verb* findVerb(std::string_view name);

// Needs at least one word; parseSession skips empty lines before calling it.
std::string checkCommand(const Words& w) {
    const Verb* v = findVerb(w[0]);
    return v ? v->shape(w) : "unknown command \"" + w[0] + "\"";
}

// Set-up commands shape the device and the game before it starts; they make no sense once frames have run.
bool isSetup(const std::string& c) {
    // These split later: run() puts some of them into the configuration itself, while `pref` and
    // `game` wait for the engine.
    return c == "start" || c == "fps" || c == "screen" || c == "seed" || c == "pref" || c == "game" ||
           c == "language";
}

// Where the session's photos are kept is decided before the game starts.
bool isPlayerPhotos(const std::vector<std::string>& w) { return w.size() == 2 && w[0] == "photos" && w[1] == "player"; }

// Commands that may also stand before the first frame without beginning it: how the device is outside the game
// from frame 0. (Expectations too, while a `start` line still follows.)
bool isDeviceSetup(const std::vector<std::string>& w) {
    // The size is tested before w[1] because this is a general test on words. `ads close`, `ads
    // reward` and `ads tap-banner` are not in the list: they act on an ad already showing, so they
    // end the set-up.
    const auto& c = w[0];
    return c == "network" || c == "photos" || (c == "ads" && w.size() > 1 && (w[1] == "fill" || w[1] == "latency"));
}

}  // namespace

// Stops at the first bad line and returns nothing, with "FILE:LINE: reason" in `error`. On success
// the commands keep the order of the file and setupEnd is the index of the first one that belongs
// to play.
std::optional<SessionScript> parseSession(const std::string& text, const std::string& fileName, std::string& error) {
    SessionScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so a reported number matches the
        // line an editor shows.
        ++number;
        SessionCommand cmd;
        cmd.line = number;
        std::string why;
        if (!tokenize(line, cmd.words, why)) {
            error = fileName + ":" + std::to_string(number) + ": " + printable(why);
            return std::nullopt;
        }
        if (cmd.words.empty()) continue;
        why = checkCommand(cmd.words);
        if (!why.empty()) {
            // The words come from the file: a junk or binary line is shown escaped, never sent to the terminal raw.
            error = fileName + ":" + std::to_string(number) + ": " + printable(why);
            return std::nullopt;
        }
        script.commands.push_back(std::move(cmd));
    }
    const auto& cs = script.commands;
    // The size of the list stands for "no start line", as no index can reach it.
    std::size_t lastStart = cs.size();
    for (std::size_t j = 0; j < cs.size(); ++j)
        if (cs[j].words[0] == "start") lastStart = j;
    // An `expect` belongs to the set-up only ahead of the last `start`. In `expect pref coins 3`,
    // `start Menu`, `expect scene Menu` the first is checked before the scene loads, while the
    // third ends the set-up and is checked after.
    auto beforeFirstFrame = [&](std::size_t j) {
        const auto& w = cs[j].words;
        return isSetup(w[0]) || isDeviceSetup(w) || (w[0] == "expect" && lastStart < cs.size() && j < lastStart);
    };
    while (script.setupEnd < cs.size() && beforeFirstFrame(script.setupEnd)) ++script.setupEnd;
    // Past the set-up the configuration is already in use by an engine, so a late set-up line is
    // an error rather than ignored. `photos player` needs its own test because `photos` with other
    // words is allowed during play.
    for (std::size_t j = script.setupEnd; j < cs.size(); ++j)
        if (isPlayerPhotos(cs[j].words)) {
            error = fileName + ":" + std::to_string(cs[j].line) +
                    ": \"photos player\" must come before the first frame: it is a set-up command";
            return std::nullopt;
        } else if (isSetup(cs[j].words[0])) {
            error = fileName + ":" + std::to_string(cs[j].line) + ": \"" + cs[j].words[0] +
                    "\" must come before the first frame: it is a set-up command";
            return std::nullopt;
        }
    return script;
}

// ---- running -----------------------------------------------------------------------------------------------------

namespace {

// For words whose shape was already checked: strtod reports no error here and gives 0 for text
// that is not a number.
double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::string fmt(double v) { return formatNumber(v); }

// Brings an angle into the range above -180 up to and including 180. fmod keeps the sign, so -190
// stays -190 and then becomes 170, while 540 becomes 180; -180 turns into 180, giving a half turn
// one form only.
float normAngle(float a) {
    a = std::fmod(a, 360.f);
    if (a <= -180.f) a += 360.f;
    if (a > 180.f) a -= 360.f;
    return a;
}

// Compares a value read from the game with the expected text: numbers (and X,Y,Z vectors) within tol, the rest
// exactly.
bool valueMatches(const std::string& got, const std::string& want, double tol) {
    auto split = [](const std::string& s) {
        std::vector<std::string> parts;
        std::stringstream ss(s);
        std::string p;
        while (std::getline(ss, p, ',')) parts.push_back(p);
        return parts;
    };
    auto a = split(got), b = split(want);
    // Compared by number only when both sides have equally many parts and the parts are numbers:
    // "1,2,3" matches "1,2,3.0005" within 0.001. One numeric pair too far apart settles it at
    // once.
    if (a.size() == b.size() && !a.empty()) {
        bool allNum = true;
        for (std::size_t i = 0; i < a.size() && allNum; ++i) {
            double x, y;
            if (toNumber(a[i], x) && toNumber(b[i], y)) {
                if (std::fabs(x - y) > tol) return false;
            } else {
                allNum = false;
            }
        }
        if (allNum) return true;
    }
    // Reached for words, mixed values or lists of different length, where the text has to be
    // identical.
    return got == want;
}

// Plays one parsed script. The table's actions are lambdas inside a member function, which is what
// lets them use the private state below. The options, stream and script are held by reference and
// must outlive the runner.
class Runner {
public:
    // Lets the free lookup function reach the private table.
    friend const Verb* findVerb(std::string_view name);
    Runner(const SessionOptions& opt, std::ostream& out, const SessionScript& script)
        : opt_(opt), out_(out), script_(script) {}

    // Returns 0 when nothing failed, 1 when a line or the first scene did, 2 when starting the
    // engine threw. Set-up happens in the local cfg and `deferred` first, because no engine exists
    // until startEngine.
    int run() {
        // Setup commands.
        std::size_t i = 0;
        EngineConfig cfg = opt_.engine;
        if (opt_.dataDir) cfg.sceneDir = *opt_.dataDir;
        std::string startScene;
        bool startGiven = false;
        // Lines before the first frame that need the engine, in script order: pref, game, the device outside
        // the game, expectations on the state before the first scene.
        std::vector<const SessionCommand*> deferred;
        // Stops at setupEnd and leaves i there, so the play loop further down continues with the
        // next command. A repeated `start` or `fps` overwrites the earlier one.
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
        // Set after the loop, so the engine is told the script's frame rate wherever the `fps`
        // line stood.
        cfg.refreshRate = float(fps_);
        cfg_ = cfg;
        // Log lines are kept statically and outlive an engine. The log cursor starts at 0, so
        // lines from an earlier run have to go, or they could satisfy this script.
        Log::clear();
        // The session's photos live in a folder of its own, gone when it ends, unless the script asks for the
        // player's (which then stay).
        bool player = std::any_of(script_.commands.begin(), script_.commands.begin() + std::ptrdiff_t(script_.setupEnd),
                                  [](const SessionCommand& c) { return isPlayerPhotos(c.words); });
        std::optional<PhotoPlaces> places;
        // The whole set-up is searched before the engine starts because the store has to exist
        // when the engine is given it. If no player folder is known, `places` stays empty and no
        // store is made.
        if (player) {
            places = opt_.playerPhotos;
        } else {
            photoDir_ = makeTempFolder();
            // When the temporary folder could not be made the session goes on without a store:
            // `expect photos 0` still holds, and `photos full` fails its own line.
            if (!photoDir_.empty())
                places = PhotoPlaces{photoDir_ / "photos", photoDir_ / "thumbnails", opt_.engine.photoPrefix};
        }
        if (places)
            photos_ = std::make_unique<FolderPhotoStore>(
                *places, [this](const fs::path& png) -> Result<std::vector<std::uint8_t>> {
                    if (!opt_.pictures) return eng::fail("cannot be made");
                    return opt_.pictures->thumbnail(png);
                });
        // Two different outcomes: `started` is false when an exception came out, and nothing more
        // is played; `loaded` is false when the engine is there but the first scene did not open,
        // which counts as one failure.
        bool loaded = false, started = true;
        try {
            loaded = startEngine(startGiven ? std::optional<std::string>(startScene) : std::nullopt, deferred, {});
        } catch (const std::exception& ex) {
            // Nothing of the script ran: that is no pass.
            out_ << opt_.script.string() << ":0: the session cannot start: " << ex.what() << "\n";
            started = false;
        }
        if (started) {
            if (!loaded) {
                std::string why = eng().lastLoadError() ? eng().lastLoadError()->what() : std::string("no such scene");
                out_ << opt_.script.string() << ":0: expected the first scene to open, got " << why << "\n";
                ++failed_;
            }
            // closed_ is tested between commands as well as between frames, so no further line
            // runs once the window is closed or a restart has thrown.
            for (; i < script_.commands.size() && !closed_; ++i) runCommand(script_.commands[i]);
            out_ << passed_ << " passed, " << failed_ << " failed\n";
        }
        // Tweens and sequences belong to this engine: end them before the next run.
        engine_.reset();
        // Comes after the engine, which was given a raw pointer to the store, and before the
        // folder the store keeps its files in is removed.
        photos_.reset();
        // Empty when the player's photos are in use, which keeps them from being deleted. The
        // error code form is used so that a failed removal does not throw and the status is still
        // returned.
        if (!photoDir_.empty()) {
            std::error_code ec;
            fs::remove_all(photoDir_, ec);
        }
        if (!started) return 2;
        return failed_ == 0 ? 0 : 1;
    }

private:
    static fs::path makeTempFolder() {
        std::error_code ec;
        // mkdtemp replaces the six X with characters that make the name unique, and writes them
        // into the buffer it is given; hence the writable copy with a closing zero byte.
        std::string pattern = (fs::temp_directory_path(ec) / "session-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) return {};
        return fs::path(buf.data());
    }

    // A new engine for the game (the first one, or after `restart`), the stored preferences given, then the
    // first scene (a name or a build position; build position 0 when none).
    bool startEngine(const std::optional<std::string>& startScene, const std::vector<const SessionCommand*>& deferred,
                     const std::map<std::string, int>& prefs) {
        // The new engine is built from the kept configuration, both at the start and after a
        // restart. If this throws during a restart there is no engine, which is why the caller
        // then ends the session.
        engine_ = std::make_unique<Engine>(cfg_);
        Engine& e = *engine_;
        // Comes from the runner and not from the engine, so `network off` is still in force after
        // a restart.
        e.network().setOverride(network_);
        e.setPictureTaker(opt_.pictures);
        e.setPhotoStore(photos_.get());
        // Stored preferences go in before the game's own set-up runs, so they are there from its
        // first step on.
        for (auto& [k, v] : prefs) e.prefs().setInt(k, v);
        if (opt_.setupGame) opt_.setupGame(e);
        if (opt_.adsControl) ads_ = opt_.adsControl(e);
        // Runs after the ads control is fetched, so a leading `ads fill off` has something to act
        // on, and before a scene loads, so a leading `expect` sees the state without one. None of
        // the deferred commands advances a frame, so frameDt_ is not needed yet.
        for (auto* c : deferred) runCommand(*c);
        frameDt_ = toFlicks(1.0 / fps_);
        // With no scene named the first of the build list opens; an empty list is reported as a
        // failure to load.
        if (!startScene) return !e.buildList().empty() && e.loadSceneNow(e.buildList()[0]);
        long long idx;
        // With three scenes in the list "0" to "2" are positions. Anything else, "3" and "-1"
        // included, is tried as a scene name.
        if (toInt(*startScene, idx) && idx >= 0 && idx < (long long)e.buildList().size())
            return e.loadSceneNow(e.buildList()[std::size_t(idx)]);
        return e.loadSceneNow(*startScene);
    }

    Engine& eng() { return *engine_; }

    // Both texts can hold words from the script or the game, so they go through printable before
    // they reach the output. Only counts and writes: the caller has to return by itself.
    void fail(const SessionCommand& c, const std::string& expected, const std::string& got) {
        ++failed_;
        out_ << opt_.script.string() << ":" << c.line << ": expected " << printable(expected) << ", got "
             << printable(got) << "\n";
    }

    // Moves game time by one fixed frame, however long the real one took, so the same script sees
    // the same frame times on a slow and on a fast machine. Commands that let time pass come
    // through here.
    void step() {
        Engine& e = eng();
        e.tick(toSeconds(frameDt_));
        if (opt_.window && opt_.present) {
            // A false answer means the window was closed. The flag is only noted here; the loops
            // over frames and commands look at it before they go on.
            if (!opt_.present(e)) closed_ = true;
            if (!opt_.paced) return;
            auto target = std::chrono::duration<double>(1.0 / fps_);
            auto now = std::chrono::steady_clock::now();
            // Waits out the rest of the frame, measured from the end of the previous wait: with a
            // target of 20 ms and 5 ms used, it sleeps 15 ms. A frame that took too long is not
            // made up for.
            if (lastPresent_ && now - *lastPresent_ < target) std::this_thread::sleep_for(target - (now - *lastPresent_));
            lastPresent_ = std::chrono::steady_clock::now();
        }
    }

    void frames(long long n) {
        for (long long k = 0; k < n && !closed_; ++k) step();
    }

    long long framesFor(double seconds) {
        // Turns seconds into whole frames, rounding up so that at least the given time passes. At
        // 60 frames a second 0.51 s is 30.6 and gives 31 frames.
        double prod = seconds * fps_;
        // Removes noise below the ninth decimal first: 0.07 s at 100 frames a second multiplies to
        // a hair over 7, which ceil alone would turn into 8.
        prod = std::round(prod * 1e9) / 1e9;
        return static_cast<long long>(std::ceil(prod));
    }

    Vec2 toScreen(Vec2 world) { return eng().camera().worldToScreen({world.x, world.y, 0}); }

    // Each finger of the script is a touch of its own; the plain commands are finger 0. Returns false (and fails
    // the line) when the point is off the screen: a player could not touch it.
    bool pointerDown(const SessionCommand& c, Vec2 world, int finger = 0) {
        Engine& e = eng();
        Vec2 s = toScreen(world);
        // Tested in screen pixels, because what a world point maps to depends on the camera at
        // this moment. The edges themselves are accepted.
        if (s.x < 0 || s.y < 0 || s.x > float(e.camera().screenWidth()) || s.y > float(e.camera().screenHeight())) {
            fail(c, "a point on the screen", "screen point " + fmt(s.x) + " " + fmt(s.y) + " (world " +
                                                 fmt(world.x) + " " + fmt(world.y) + ")");
            return false;
        }
        // The finger number indexes an array of ten without a check; the `finger` command admits 1
        // to 9 and the plain commands use 0.
        Finger& f = fingers_[std::size_t(finger)];
        f.world = world;
        e.pointerDown(s, true, finger);
        f.down = true;
        return true;
    }
    void pointerMove(Vec2 world, int finger = 0) {
        Finger& f = fingers_[std::size_t(finger)];
        // Stored for a lifted finger as well: `move` without a press sends nothing to the engine
        // but sets where the next move starts.
        f.world = world;
        if (f.down) eng().pointerMove(toScreen(world), finger);
    }
    void pointerUp(int finger = 0) {
        Finger& f = fingers_[std::size_t(finger)];
        // Lifting a finger that is not down does nothing, so callers need not ask first. The last
        // position is kept.
        if (f.down) eng().pointerUp(finger);
        f.down = false;
    }
    void moveFinger(int finger, Vec2 to, long long n) {
        // Taken once before the loop because pointerMove overwrites the stored position at every
        // step. From x 0 to 10 in 4 steps gives 2.5, 5, 7.5 and 10.
        Vec2 from = fingers_[std::size_t(finger)].world;
        for (long long s = 1; s <= n && !closed_; ++s) {
            float t = float(s) / float(n);
            pointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, finger);
            step();
        }
    }

    // Where a player would put a finger on the named object (see the session-script format).
    std::optional<Vec2> pressPoint(const SessionCommand& c, const std::string& name) {
        Engine& e = eng();
        Object* o = e.find(name);
        if (!o) { fail(c, "an active object \"" + name + "\"", "none"); return std::nullopt; }
        if (!o->collider()) { fail(c, "\"" + name + "\" to have a collider", "none"); return std::nullopt; }
        Vec2 p = o->position().xy();
        // The object's own position is preferred if a touch there would reach it. It can fail when
        // something lies on top or when the collider sits away from that position.
        if (e.pick(p) == o) return p;
        const BoxCollider* col = o->collider();
        bool onStage = Camera::inDesignArea(p);
        for (int row = 0; row < 5; ++row)
            for (int colI = 0; colI < 5; ++colI) {
                // Falls back to 25 points at the cell centres of a 5 by 5 grid. For a collider 10
                // wide the offsets are -4, -2, 0, 2 and 4; the rows run from top to bottom, and
                // the first point that picks this object is used.
                float lx = col->center.x + ((float(colI) + 0.5f) / 5.f - 0.5f) * col->size.x;
                float ly = col->center.y + (0.5f - (float(row) + 0.5f) / 5.f) * col->size.y;
                // The grid is laid out in the object's own space and then converted, so the
                // object's transform is taken into account.
                Vec2 w = o->localToWorld({lx, ly, 0}).xy();
                if (e.pick(w) == o) return w;
                // Remembers whether any tried point was in the design area; this only decides
                // which of the two failures below is reported.
                onStage = onStage || Camera::inDesignArea(w);
            }
        // Waiting off stage, an object cannot be touched however wide the screen.
        if (!onStage) fail(c, "\"" + name + "\" on stage", "at " + fmt(p.x) + " " + fmt(p.y));
        else fail(c, "a point of \"" + name + "\" that nothing covers", "none");
        return std::nullopt;
    }

    Object* object(const SessionCommand& c, const std::string& name) {
        Object* o = eng().find(name);
        if (!o) o = eng().findAny(name);
        if (!o) fail(c, "an object \"" + name + "\"", "none");
        return o;
    }

    // Evaluates an expectation; returns "" when it holds, else what was got. `what` is what was expected.
    std::string check(const std::vector<std::string>& w, std::size_t f, std::string& what, bool& broken) {
        // Tests one kind of expectation after another: first those about the game as a whole, then
        // those about a named object. It reads state without advancing the clock, so `until` can
        // call it once a frame. The cursors are not moved here, only proposed through the pending
        // ones.
        Engine& e = eng();
        broken = false;
        const std::string& k = w[f];
        // The optional tolerance: the word at that position if the script gave one, else the
        // default.
        auto tolAt = [&](std::size_t i, double def) { return f + i < w.size() ? num(w[f + i]) : def; };
        auto missing = [&](const std::string& n) {
            what = "an object \"" + n + "\"";
            return std::string("none");
        };
        if (k == "scene") {
            what = "scene " + w[f + 1];
            return e.currentSceneName() == w[f + 1] ? "" : "scene " + e.currentSceneName();
        }
        if (k == "exists" || k == "missing") {
            bool want = k == "exists";
            what = (want ? "an active object \"" : "no active object \"") + w[f + 1] + "\"";
            // find sees active objects only, so `missing` also holds for an object that exists but
            // is inactive.
            bool has = e.find(w[f + 1]) != nullptr;
            return has == want ? "" : (has ? "one" : "none");
        }
        if (k == "photos") {
            std::size_t n = e.photos() ? e.photos()->count() : 0;
            what = "photos " + w[f + 1];
            return n == std::size_t(std::llround(num(w[f + 1]))) ? "" : std::to_string(n);
        }
        if (k == "quit") {
            what = "the game to ask to quit";
            return e.quitRequested() ? "" : "no request";
        }
        if (k == "ad") {
            what = "full-screen ad " + w[f + 1];
            // Without an ads control no amount of waiting can help, so this is marked broken and
            // `until` gives up at once instead of running to its limit.
            if (!ads_ || !ads_->fullScreen) { broken = true; return "ads not available"; }
            std::string got = ads_->fullScreen();
            return got == w[f + 1] ? "" : got;
        }
        if (k == "banner") {
            what = "banner " + w[f + 1] + " " + w[f + 2];
            if (!ads_ || !ads_->bannerShown) { broken = true; return "ads not available"; }
            bool shown = ads_->bannerShown(w[f + 1]);
            return shown == (w[f + 2] == "shown") ? "" : (shown ? "shown" : "hidden");
        }
        if (k == "game") {
            what = "game " + w[f + 1] + " " + w[f + 2];
            if (!e.gameState().get) { broken = true; return "no game state"; }
            auto v = e.gameState().get(w[f + 1]);
            // An unknown field is an ordinary miss, not a broken check, so `until` keeps trying.
            if (!v) return "no such field";
            return valueMatches(*v, w[f + 2], 0.001) ? "" : *v;
        }
        if (k == "pref") {
            what = "pref " + w[f + 1] + " " + w[f + 2];
            bool has = e.prefs().has(w[f + 1]);
            // Here "none" asks for the preference to be absent; a stored value is then what is
            // reported as got.
            if (w[f + 2] == "none") return has ? std::to_string(e.prefs().getInt(w[f + 1], 0)) : "";
            if (!has) return "none";
            std::string v = std::to_string(e.prefs().getInt(w[f + 1], 0));
            // Tolerance 0 still compares as numbers, so an expected "3.0" matches a stored 3.
            return valueMatches(v, w[f + 2], 0) ? "" : v;
        }
        if (k == "log" || k == "no-log" || k == "log-starts") {
            const auto& lines = Log::lines();
            const std::string& t = w[f + 1];
            std::optional<std::size_t> at;
            for (std::size_t i = logCursor_; i < lines.size() && !at; ++i)
                if (k == "log-starts" ? lines[i].rfind(t, 0) == 0 : lines[i] == t) at = i;
            bool found = at.has_value();
            // A match moves the cursor just past its line, so lines of one frame can be expected in order.
            if (k == "log" || k == "log-starts") {
                what = k == "log" ? "log \"" + t + "\"" : "a log line starting \"" + t + "\"";
                if (at) pendingLogCursor_ = *at + 1;
                return found ? "" : "no such line";
            }
            what = "no log \"" + t + "\"";
            // `no-log` searches the same stretch, from the cursor to the end, but proposes no new
            // cursor.
            return found ? "such a line" : "";
        }
        if (k == "log-count") {
            const auto& lines = Log::lines();
            long long n = 0;
            // Counts over the whole log and ignores the cursor, so lines already matched by `log`
            // are included. The comparison adds 0 or 1 for a line that starts with the text.
            for (auto& l : lines) n += l.rfind(w[f + 1], 0) == 0;
            what = std::to_string(std::llround(num(w[f + 2]))) + " log lines starting \"" + w[f + 1] + "\"";
            return n == std::llround(num(w[f + 2])) ? "" : std::to_string(n);
        }
        if (k == "opened") {
            const auto& ops = e.urls().opened();
            std::optional<std::size_t> at;
            for (std::size_t i = openedCursor_; i < ops.size() && !at; ++i)
                if (ops[i] == w[f + 1]) at = i;
            what = "opened \"" + w[f + 1] + "\"";
            if (at) pendingOpenedCursor_ = *at + 1;
            // On a miss the latest address is reported if any came after the cursor, as that is
            // the likeliest near miss.
            return at ? "" : (ops.size() > openedCursor_ ? "\"" + ops.back() + "\"" : "nothing");
        }
        if (k == "opened-count") {
            auto n = (long long)e.urls().opened().size();
            what = w[f + 1] + " addresses opened";
            return n == std::llround(num(w[f + 1])) ? "" : std::to_string(n);
        }
        // Object expectations.
        // Only `active` looks at inactive objects too; every other object expectation reads the active one.
        const std::string& name = w[f + 1];
        Object* o = e.find(name);
        if (k == "active") {
            if (!o) o = e.findAny(name);
            what = "active " + name + " " + w[f + 2];
            if (!o) return missing(name);
            bool a = o->activeInHierarchy();
            // An inactive object is found by findAny above, so `active X false` can hold; an
            // object that does not exist at all fails for either value.
            return (a ? "true" : "false") == w[f + 2] ? "" : (a ? "true" : "false");
        }
        if (!o) {
            what = "an active object \"" + name + "\"";
            return "none";
        }
        if (k == "position" || k == "local-position") {
            Vec3 p = k == "position" ? o->position() : o->localPosition();
            double tol = tolAt(4, 0.001);
            what = k + " " + name + " " + w[f + 2] + " " + w[f + 3];
            bool ok = std::fabs(p.x - num(w[f + 2])) <= tol && std::fabs(p.y - num(w[f + 3])) <= tol;
            return ok ? "" : fmt(p.x) + " " + fmt(p.y);
        }
        if (k == "scale") {
            Vec3 s = o->localScale();
            // Three numbers are x, y, z; the fourth is the tolerance. With two, z is not compared,
            // though it is still shown in what was got.
            std::size_t n = w.size() - f - 2;  // numbers given
            double tol = n == 4 ? num(w[f + 5]) : 0.001;
            what = "scale " + name;
            for (std::size_t i = 2; i < w.size() - f; ++i) what += " " + w[f + i];
            bool ok = std::fabs(s.x - num(w[f + 2])) <= tol && std::fabs(s.y - num(w[f + 3])) <= tol;
            if (n >= 3) ok = ok && std::fabs(s.z - num(w[f + 4])) <= tol;
            return ok ? "" : fmt(s.x) + " " + fmt(s.y) + " " + fmt(s.z);
        }
        if (k == "rotation") {
            double tol = tolAt(3, 0.1);
            float got = normAngle(o->rotation());
            float want = normAngle(float(num(w[f + 2])));
            what = "rotation " + name + " " + w[f + 2];
            // The difference is brought into range once more, because angles either side of the
            // half turn are close: 179.98 and -179.98 differ by 359.96, which becomes -0.04 and is
            // within 0.1.
            return std::fabs(normAngle(got - want)) <= tol ? "" : fmt(got);
        }
        if (k == "frame") {
            what = "frame " + name + " " + w[f + 2];
            if (!o->sprite()) return "no sprite";
            return o->sprite()->frame == w[f + 2] ? "" : o->sprite()->frame;
        }
        if (k == "alpha") {
            double tol = tolAt(3, 0.001);
            what = "alpha " + name + " " + w[f + 2];
            if (!o->sprite()) return "no sprite";
            return std::fabs(o->sprite()->color.a - num(w[f + 2])) <= tol ? "" : fmt(o->sprite()->color.a);
        }
        if (k == "order") {
            what = "order " + name + " " + w[f + 2];
            if (!o->sprite()) return "no sprite";
            return o->sprite()->order == std::llround(num(w[f + 2])) ? "" : std::to_string(o->sprite()->order);
        }
        if (k == "playing") {
            what = "playing " + name + " " + w[f + 2];
            bool p;
            // Only the first kind present is asked, in the order sound, particles, animation. An
            // object with both a sound and an animator is judged by its sound alone.
            if (o->audio()) p = o->audio()->isPlaying() && !e.audioHeld();  // held under a full-screen ad
            else if (o->particles()) p = o->particles()->isPlaying();
            else if (o->animator()) p = o->animator()->isPlaying() && !o->animator()->isPaused();
            else return "nothing that plays";
            return (p ? "true" : "false") == w[f + 2] ? "" : (p ? "true" : "false");
        }
        if (k == "audible") {
            what = "audible " + name + " " + w[f + 2];
            if (!o->audio()) return "no audio source";
            bool a = o->audio()->audible();
            return (a ? "true" : "false") == w[f + 2] ? "" : (a ? "true" : "false");
        }
        if (k == "parent") {
            what = "parent " + name + " " + w[f + 2];
            std::string got = o->parent() ? o->parent()->name() : "none";
            return got == w[f + 2] ? "" : got;
        }
        if (k == "children") {
            long long n = 0;
            // A destroyed child can still be in the list, so it is left out of the count.
            for (auto* ch : o->children()) n += !ch->destroyed();
            what = "children " + name + " " + w[f + 2];
            return n == std::llround(num(w[f + 2])) ? "" : std::to_string(n);
        }
        if (k == "draggable") {
            // The probe is an optional function; without it the check can never succeed, hence
            // broken.
            if (!eng().probes().draggable) { broken = true; return "no draggable probe"; }
            bool d = eng().probes().draggable(*o);
            what = "draggable " + name + " " + w[f + 2];
            return (d ? "true" : "false") == w[f + 2] ? "" : (d ? "true" : "false");
        }
        if (k == "button" || k == "message") {
            // A missing probe and an object without a button look the same here: both report
            // "none", and neither is marked broken.
            auto b = eng().probes().button ? eng().probes().button(*o) : std::nullopt;
            if (!b) {
                what = "a scene button on \"" + name + "\"";
                return "none";
            }
            if (k == "button") {
                what = "button " + name + " " + w[f + 2];
                std::string got = b->enabled ? "enabled" : "disabled";
                return got == w[f + 2] ? "" : got;
            }
            what = "message " + name + " " + w[f + 2];
            return b->releaseMessage == w[f + 2] ? "" : b->releaseMessage;
        }
        if (k == "field") {
            what = "field " + name + " " + w[f + 2] + " " + w[f + 3];
            // Goes through the behaviours in order and takes the first field of that name; a field
            // of the same name on a later behaviour is not reached.
            for (auto& b : o->behaviours())
                for (auto& fe : b->fields())
                    if (fe.name == w[f + 2]) {
                        std::string got = fe.get(*b);
                        return valueMatches(got, w[f + 3], 0.001) ? "" : got;
                    }
            return "no such field";
        }
        what = k;
        broken = true;
        return "unknown expectation";
    }

    // Checks once, at the present frame, and lets no time pass. The cursors are committed before
    // the tally so that the next line starts behind the one just matched.
    void expect(const SessionCommand& c, std::size_t from) {
        std::string what;
        bool broken;
        std::string got = check(c.words, from, what, broken);
        commitCursors();
        if (got.empty()) ++passed_;
        else fail(c, what, got);
    }

    void commitCursors() {
        // A pending cursor exists only after a match. It is cleared once taken over, so that the
        // next line cannot apply it again.
        if (pendingLogCursor_) { logCursor_ = *pendingLogCursor_; pendingLogCursor_.reset(); }
        if (pendingOpenedCursor_) { openedCursor_ = *pendingOpenedCursor_; pendingOpenedCursor_.reset(); }
    }

    // Every verb of the format, one row each: how its words must look (checked when the script is read; "" when
    // they fit) and what it does. Set-up verbs without a run are read before the first frame.
    static const std::vector<Verb>& verbs() {
        // Built at first use and not changed after, so the row pointers handed out by findVerb
        // stay valid. Rows without an action are those run() reads directly.
        static const std::vector<Verb> t{
        {"start",
         [](const Words& w) -> std::string {
            return count(w, 1, 1);
         },
         nullptr},  // read before the first frame
        {"fps",
         [](const Words& w) -> std::string {
            std::string e;
            // The pattern of these checks: count the words first and leave on an error, since the
            // lines after it index into w.
            if (!(e = count(w, 1, 1)).empty()) return e;
            double d;
            // Zero has to be refused because a frame's length is computed as 1 divided by the
            // rate.
            if (!toNumber(w[1], d) || d <= 0 || d > 10000) return "bad frame rate \"" + w[1] + "\"";
            return "";
         },
         nullptr},  // read before the first frame
        {"screen",
         [](const Words& w) -> std::string {
            const std::size_t n = w.size() - 1;
            std::string e;
            if (!(e = count(w, 2, 3)).empty()) return e;
            for (std::size_t i = 1; i < 3; ++i) {
                long long v;
                if (!toInt(w[i], v) || v < 1 || v > kMaxScreenSide)
                    return "bad screen size \"" + w[i] + "\" (1 to " + std::to_string(kMaxScreenSide) + " pixels)";
            }
            double d;
            // The density is optional; d is filled by toNumber before it is compared, and only
            // looked at when the third word is there.
            if (n == 3 && (!toNumber(w[3], d) || d <= 0 || d > kMaxDpi)) return "bad density \"" + w[3] + "\"";
            return "";
         },
         nullptr},  // read before the first frame
        {"seed",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            long long v;
            // A negative seed is allowed; run() converts it to an unsigned 64-bit number, so -1
            // becomes 18446744073709551615.
            if (!toInt(w[1], v)) return "bad whole number \"" + w[1] + "\"";
            return "";
         },
         nullptr},  // read before the first frame
        {"language",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            // a locale or language name, as a system states one ("de", "pt_BR.UTF-8", "fr-CA")
            const std::string& t = w[1];
            bool ok = !t.empty() && t.size() <= 64;
            for (char ch : t)
                ok = ok && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.' || ch == '@');
            return ok ? "" : "bad language \"" + t + "\"";
         },
         nullptr},  // read before the first frame
        {"pref",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 2, 2)).empty()) return e;
            long long v;
            // "none" passes in place of a number and makes the action remove the preference
            // instead of setting it.
            if (w[2] != "none" && !toInt(w[2], v)) return "bad whole number \"" + w[2] + "\"";
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            Engine& e = r.eng();
            if (w[2] == "none") e.prefs().remove(w[1]);
            else e.prefs().setInt(w[1], int(std::llround(num(w[2]))));
         }},
        {"game",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 2, 2)).empty()) return e;
            return gameValue(w[2]);
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            Engine& e = r.eng();
            // Fails the line both when the game offers no way to set fields and when it refuses
            // this field or value.
            if (!e.gameState().set || !e.gameState().set(w[1], w[2])) r.fail(c, "a game field \"" + w[1] + "\" taking " + w[2], "none");
         }},
        {"wait",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            if (!isSeconds(w[1])) return "bad number \"" + w[1] + "\"";
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            // Goes through frames(), so a wait ends early when the window is closed.
            r.frames(r.framesFor(num(w[1])));
         }},
        {"frames",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            long long v;
            if (!toInt(w[1], v) || v < 0 || v > 100000000) return "bad whole number \"" + w[1] + "\"";
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            r.frames(std::llround(num(w[1])));
         }},
        {"until",
         [](const Words& w) -> std::string {
            std::size_t end = w.size();
            // `within SECONDS` is recognised only as the last two words and is cut off before the
            // rest is checked. `until within 5` leaves just the command word, which is reported as
            // a missing expectation.
            if (w.size() >= 3 && w[w.size() - 2] == "within") {
                if (!isSeconds(w.back())) return "bad number \"" + w.back() + "\"";
                end = w.size() - 2;
            }
            // The command word stays at index 0, so the expectation starts at 1 just as it does
            // for `expect`. The action below cuts the words the same way.
            std::vector<std::string> inner(w.begin(), w.begin() + long(end));
            return checkExpectation(inner, 1);
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            // Without `within` the limit is 60 seconds of game time, or 3600 frames at 60 a
            // second.
            double within = 60;
            std::size_t end = w.size();
            if (w.size() >= 3 && w[w.size() - 2] == "within") {
                within = num(w.back());
                end = w.size() - 2;
            }
            std::vector<std::string> inner(w.begin(), w.begin() + long(end));
            long long limit = r.framesFor(within);
            std::string what, got;
            bool broken = false;
            // Checks before stepping: `within 0` makes one check and no frame, and a limit of 3
            // allows four checks with three frames between them. The frame in which it holds is
            // the one the script goes on from.
            for (long long n = 0;; ++n) {
                got = r.check(inner, 1, what, broken);
                if (got.empty() || broken || n >= limit || r.closed_) break;
                // A frame in which the expectation did not hold must leave nothing pending, or the
                // commit after the loop would move past entries that were never matched.
                r.pendingLogCursor_.reset();
                r.pendingOpenedCursor_.reset();
                r.step();
            }
            r.commitCursors();
            if (got.empty()) ++r.passed_;
            else r.fail(c, what + " within " + fmt(within) + " s", got);
         }},
        {"press",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 2, 2)).empty()) return e;
            return nums(w, 1, 2);
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            // A refused press has already been reported by pointerDown; no frame passes for it.
            if (!r.pointerDown(c, {float(num(w[1])), float(num(w[2]))})) return;
            r.step();
         }},
        {"move",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 2, 3)).empty()) return e;
            return nums(w, 1, 3);
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            // At least one step, so `move 3 4` and `move 3 4 0` both arrive, in a single frame,
            // and the division by n in moveFinger is never by zero.
            long long n = w.size() > 3 ? std::max<long long>(1, r.framesFor(num(w[3]))) : 1;
            r.moveFinger(0, {float(num(w[1])), float(num(w[2]))}, n);
         }},
        {"finger",
         [](const Words& w) -> std::string {
            const std::size_t n = w.size() - 1;
            long long f;
            // Finger 0 belongs to the plain commands `press`, `move`, `tap` and `drag`, so a
            // script names 1 to 9 and cannot disturb it.
            if (n < 2 || !toInt(w[1], f) || f < 1 || f > 9) return "expected finger 1 to 9 and press, move or release";
            const std::string& a = w[2];
            if (a == "press") { if (n != 4) return "expected finger N press X Y"; return nums(w, 3, 4); }
            if (a == "move") { if (n != 4 && n != 5) return "expected finger N move X Y [SECONDS]"; return nums(w, 3, 5); }
            if (a == "release") return n == 2 ? "" : "expected finger N release";
            return "expected finger N press, move or release";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            int f = int(num(w[1]));
            if (w[2] == "press") {
                if (!r.pointerDown(c, {float(num(w[3])), float(num(w[4]))}, f)) return;
                r.step();
            } else if (w[2] == "move") {
                long long n = w.size() > 5 ? std::max<long long>(1, r.framesFor(num(w[5]))) : 1;
                r.moveFinger(f, {float(num(w[3])), float(num(w[4]))}, n);
            } else {
                // Lifting takes a frame too, so the game sees this finger go up before the next
                // command acts.
                r.pointerUp(f);
                r.step();
            }
         }},
        {"hold",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            return isSeconds(w[1]) ? "" : "bad number \"" + w[1] + "\"";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            // Works as `wait` does: a finger already down simply stays down while the frames pass.
            r.frames(r.framesFor(num(w[1])));
         }},
        {"release",
         [](const Words& w) -> std::string {
            return count(w, 0, 0);
         },
         [](Runner& r, const SessionCommand&) {
            r.pointerUp();
            r.step();
         }},
        {"tap",
         [](const Words& w) -> std::string {
            const std::size_t n = w.size() - 1;
            std::string e;
            if (!(e = count(w, 1, 2)).empty()) return e;
            // Two words are a point, one word is an object's name. A name is looked up only when
            // the line runs, since the object may not exist yet.
            if (n == 2) return nums(w, 1, 2);
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            std::optional<Vec2> p;
            if (w.size() == 3) p = Vec2{float(num(w[1])), float(num(w[2]))};
            else p = r.pressPoint(c, w[1]);
            // Either step may fail and has then reported the line itself, so this just leaves.
            if (!p || !r.pointerDown(c, *p)) return;
            // One frame with the finger down and one after it is lifted, so the game gets to see
            // both states; a tap takes two frames.
            r.step();
            r.pointerUp();
            r.step();
         }},
        {"drag",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 3, 4)).empty()) return e;
            return nums(w, 2, 4);
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            Engine& e = r.eng();
            auto p = r.pressPoint(c, w[1]);
            if (!p) return;
            // Looked up again without a test: pressPoint has just found this object and no frame
            // has run since.
            Object* o = e.find(w[1]);
            // The script names where the object should end up, not the finger. With the object at
            // 5 5 gripped at 4 5 the offset is 1 0, so for a target of 10 5 the finger goes to 9
            // 5.
            Vec2 offset = o->position().xy() - *p;
            Vec2 target = Vec2{float(num(w[2])), float(num(w[3]))} - offset;
            // Half a second by default. At 60 frames a second that makes 30 frames of movement,
            // and with the press and the release the drag takes 32.
            long long n = std::max<long long>(1, r.framesFor(w.size() > 4 ? num(w[4]) : 0.5));
            if (!r.pointerDown(c, *p)) return;
            r.step();
            r.moveFinger(0, target, n);
            r.pointerUp();
            r.step();
         }},
        {"back",
         [](const Words& w) -> std::string {
            const std::size_t n = w.size() - 1;
            std::string e;
            if (!(e = count(w, 0, 1)).empty()) return e;
            if (n == 1 && w[1] != "down" && w[1] != "up") return "expected down or up";
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            Engine& e = r.eng();
            if (w.size() == 1) {
                // The key is held for one frame; its release is set without a frame of its own and
                // shows in the next one. `back down` and `back up` only change the key and let no
                // time pass.
                e.input().setBackKey(true);
                r.step();
                e.input().setBackKey(false);
            } else {
                e.input().setBackKey(w[1] == "down");
            }
         }},
        {"network",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            if (w[1] != "on" && w[1] != "off") return "expected on or off";
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            // Kept in the runner as well as passed on, because a restart gives the new engine this
            // value.
            r.network_ = w[1] == "on" ? Reachability::localNetwork : Reachability::notReachable;
            r.eng().network().setOverride(r.network_);
         }},
        {"photos",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            if (w[1] != "full" && w[1] != "read-only" && w[1] != "writable" && w[1] != "player")
                return "expected full, read-only or writable, or player before the first frame";
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            if (w[1] == "player") {
                // The store was chosen before the game started.
                if (!r.photos_) r.fail(c, "the player's photo folder", "none (no home folder)");
                return;
            }
            if (!r.photos_) {
                r.fail(c, "a photo folder", "none");
                return;
            }
            // Starts from the default, without faults, and sets at most one of them. `writable`
            // sets none, so it undoes an earlier `full` or `read-only`.
            WriteFaults f;
            if (w[1] == "full") f.spaceLeft = 0;
            if (w[1] == "read-only") f.readOnly = true;
            r.photos_->setFaults(f);
         }},
        {"restart",
         [](const Words& w) -> std::string { return count(w, 0, 1); },
         [](Runner& r, const SessionCommand& c) {
            // The player closes the game and opens it again: stored preferences and photos stay, nothing else.
            const auto& w = c.words;
            // A copy, because the engine that holds the preferences is destroyed two lines further
            // on.
            auto prefs = r.eng().prefs().all();
            r.pointerUp();
            r.engine_.reset();
            std::optional<std::string> scene;
            if (w.size() > 1) scene = w[1];
            try {
                // No deferred lines are passed, so set-up such as `pref` and `game` is not applied
                // a second time; without a scene the build list decides again.
                if (!r.startEngine(scene, {}, prefs)) r.fail(c, "the game to open again", "the first scene did not open");
            } catch (const std::exception& ex) {
                r.fail(c, "the game to open again", ex.what());
                r.closed_ = true;  // no game to go on with
            }
         }},
        {"ads",
         [](const Words& w) -> std::string {
            const std::size_t n = w.size() - 1;
            if (n < 1) return "ads what?";
            const auto& s = w[1];
            if (s == "fill") {
                if (n != 2 || (w[2] != "on" && w[2] != "off")) return "expected ads fill on|off";
                return "";
            }
            if (s == "latency") {
                double d;
                // The same bounds as other durations, zero included. The number is tested before d
                // is compared.
                if (n != 2 || !toNumber(w[2], d) || d < 0 || d > kMaxSeconds) return "expected ads latency SECONDS";
                return "";
            }
            if (s == "close" || s == "tap-banner" || s == "reward") return n == 1 ? "" : "too many words";
            return "unknown ads command \"" + s + "\"";
         },
         [](Runner& r, const SessionCommand& c) {
            r.adsCommand(c);
         }},
        {"expect",
         [](const Words& w) -> std::string {
            return checkExpectation(w, 1);
         },
         [](Runner& r, const SessionCommand& c) {
            r.expect(c, 1);
         }},
        {"screenshot",
         [](const Words& w) -> std::string {
            std::string e;
            if (!(e = count(w, 1, 1)).empty()) return e;
            // Pictures go into the shots folder only: a file name, not a path.
            if (!isPlainName(w[1])) return "expected a plain file name, got \"" + w[1] + "\"";
            return "";
         },
         [](Runner& r, const SessionCommand& c) {
            const auto& w = c.words;
            Engine& e = r.eng();
            // Comes before the folder test, so a session that cannot make pictures fails this line
            // even when no folder was given.
            if (!r.opt_.screenshot) {
                r.fail(c, "a screenshot", "pictures not available in this build");
                return;
            }
            if (!r.opt_.shotsDir) return;  // no folder was asked for: the picture is not taken
            std::error_code ec;
            // The error code form does not throw when the folder cannot be made.
            fs::create_directories(*r.opt_.shotsDir, ec);
            std::string err;
            if (!r.opt_.screenshot(e, *r.opt_.shotsDir / w[1], err)) r.fail(c, "a screenshot " + w[1], err);
         }},
        };
        return t;
    }

    void runCommand(const SessionCommand& c) {
        // Finds the row again by name; the parser has already refused unknown commands. A row
        // without an action does nothing here.
        if (const Verb* v = findVerb(c.words[0]); v && v->run) v->run(*this, c);
    }

    void adsCommand(const SessionCommand& c) {
            const auto& w = c.words;
        // ads_ is set in startEngine only when the options supply a control. A script that uses
        // ads without one fails those lines and carries on.
        if (!ads_) {
            fail(c, "ads " + w[1], "ads not available");
            return;
        }
        const std::string& s = w[1];
        if (s == "fill") {
            // Fill and latency only set conditions, so a control lacking the function is passed
            // over in silence. The three commands below act on an ad, and they fail when the
            // function is missing or says there was nothing to act on.
            if (ads_->setFill) ads_->setFill(w[2] == "on");
        } else if (s == "latency") {
            if (ads_->setLatency) ads_->setLatency(num(w[2]));
        } else if (s == "close") {
            if (!ads_->close || !ads_->close()) fail(c, "a full-screen ad to close", "none on screen");
        } else if (s == "tap-banner") {
            if (!ads_->tapBanner || !ads_->tapBanner()) fail(c, "a banner to tap", "none shown");
        } else if (s == "reward") {
            if (!ads_->reward || !ads_->reward()) fail(c, "a rewarded ad to watch", "none on screen");
        }
    }

    const SessionOptions& opt_;
    std::ostream& out_;
    const SessionScript& script_;
    // Empty before the first start, during a restart and after run() has torn it down; eng() must
    // not be called then.
    std::unique_ptr<Engine> engine_;
    EngineConfig cfg_;
    fs::path photoDir_;
    // Members are destroyed in reverse order, which would take this store before the engine that
    // points to it. run() therefore resets both by hand, engine first.
    std::unique_ptr<FolderPhotoStore> photos_;
    Reachability network_ = Reachability::localNetwork;
    AdsControl* ads_ = nullptr;
    double fps_ = 60;
    // The length of a frame in game time, computed from fps_ in startEngine; it is 0 until then.
    Flicks frameDt_ = 0;
    int passed_ = 0, failed_ = 0;
    // Set when the window is closed or a restart throws. It is never cleared, so the script does
    // not resume.
    bool closed_ = false;
    // What the runner believes of a finger: whether the engine has been told it is down, and its
    // last place in world units, which is converted to the screen anew for each call.
    struct Finger { bool down = false; Vec2 world{}; };
    std::array<Finger, 10> fingers_{};
    // Index of the first entry not yet matched. It moves forward only through commitCursors.
    std::size_t logCursor_ = 0, openedCursor_ = 0;
    std::optional<std::size_t> pendingLogCursor_, pendingOpenedCursor_;
    // Empty until the first paced frame has been shown, so that one is not delayed.
    std::optional<std::chrono::steady_clock::time_point> lastPresent_;
};

const Verb* findVerb(std::string_view name) {
    // The names are compared exactly, capitals included, one row after another.
    for (const Verb& v : Runner::verbs())
        if (v.name == name) return &v;
    return nullptr;
}

}  // namespace

// Writes to `out` whatever goes wrong and returns the exit status. Status 2 covers a script that
// cannot be read or parsed as well as an engine that cannot start, so 1 means the script was
// played and something in it failed.
int runSession(const SessionOptions& options, std::ostream& out) {
    auto text = readFileSafely(options.script, kMaxScriptBytes);
    if (!text) {
        out << printable(options.script.string()) << ":0: cannot read the script: " << text.error() << "\n";
        return 2;
    }
    std::string error;
    auto script = parseSession(*text, options.script.string(), error);
    if (!script) {
        out << error << "\n";
        return 2;
    }
    // Text, options and script are all still alive while the runner uses them by reference, since
    // run() finishes before this function returns.
    Runner r(options, out, *script);
    return r.run();
}

}  // namespace eng
