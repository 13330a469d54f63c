// The commands of a session script, one row each: how a line's words must look (checked when the script is
// read) and what the line does when it runs. A new command is one row here.
#include "platform/session/commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "platform/session/expectations.h"
#include "platform/session/runner.h"

namespace fs = std::filesystem;

namespace eng::session {

namespace {

// A game-state value: true or false, or numbers (one, or X,Y,Z) the game's fields can hold: a whole number is an
// int, a decimal one a float. Words that do not look like a number are the game's to read.
std::string gameValue(const std::string& v) {
    // An empty result means the value fits, as in the shape functions below.
    if (isBool(v)) return "";
    // The value is split at commas and each part is judged on its own: 1,2.5,3 is read as an int,
    // a float and an int.
    std::stringstream parts(v);
    for (std::string p; std::getline(parts, p, ',');) {
        // The first character alone decides whether a part looks like a number, so -abc counts as
        // one here and is then refused by toNumber.
        const bool numeric = !p.empty() && (std::isdigit(static_cast<unsigned char>(p[0])) || p[0] == '-' ||
                                            p[0] == '+' || p[0] == '.');
        // A single word such as easy passes untouched, since the game reads it. With a comma the
        // value has to be a list of numbers, so 1,x goes on to the number test and is refused
        // there.
        if (!numeric && v.find(',') == std::string::npos) return "";
        double d;
        long long i;
        // The dot picks the range test: 70000 has to fit toInt, 70000.5 has to lie within the
        // largest finite float.
        const bool whole = p.find('.') == std::string::npos;
        if (!toNumber(p, d) || (whole ? !toInt(p, i) : std::fabs(d) > 3.4028234e38))
            return "bad number \"" + v + "\"";
    }
    return "";
}

// Points (x y) from `from`, then a duration when the command takes one.
std::string nums(const Words& w, std::size_t from, std::size_t to) {
    // Words the line leaves out are skipped, not reported, so an optional duration needs no
    // special case. The number of words has to be checked before this call.
    for (std::size_t i = from; i <= to && i < w.size(); ++i) {
        double d;
        // The first two words are coordinates and the third is a duration. For drag, from is 2, so
        // w[2] and w[3] are the point and w[4] the seconds.
        bool seconds = i >= from + 2;
        // Coordinates may be negative down to -kMaxCoordinate, while a duration may not go below
        // 0. The range is tested only after toNumber succeeded, because d has no value before
        // that.
        if (!toNumber(w[i], d) || (seconds ? d < 0 || d > kMaxSeconds : std::fabs(d) > kMaxCoordinate))
            return "bad number \"" + w[i] + "\"";
    }
    return "";
}

// `until EXPECTATION [within SECONDS]`: where the expectation's words end.
std::size_t untilEnd(const Words& w) {
    // For `until active door true within 5` there are six words and the result is 4, so the
    // expectation is words 1 to 3. The size test comes first because size() - 2 must not wrap
    // below zero. Without `within` the result is w.size(), which callers take as no time limit
    // given.
    return w.size() >= 3 && w[w.size() - 2] == "within" ? w.size() - 2 : w.size();
}

// Runs an ads line that the shape check of the `ads` row has accepted, so w[1] is a known
// subcommand and w[2] is there for fill and latency. Each member of AdsControl may be empty. The
// two settings are then skipped quietly, while the three actions fail the line, because a script
// that acts on an ad depends on one being there.
void adsCommand(Runner& r, const SessionCommand& c) {
    const auto& w = c.words;
    // A run without ads control fails every ads line here, before the pointer is dereferenced
    // below.
    if (!r.ads_) {
        r.fail(c, "ads " + w[1], "ads not available");
        return;
    }
    AdsControl& ads = *r.ads_;
    const std::string& s = w[1];
    if (s == "fill") {
        if (ads.setFill) ads.setFill(w[2] == "on");
    } else if (s == "latency") {
        if (ads.setLatency) ads.setLatency(num(w[2]));
    } else if (s == "close") {
        // An empty callback and one that returns false end in the same failure; the test for empty
        // has to come first, as calling an empty std::function throws.
        if (!ads.close || !ads.close()) r.fail(c, "a full-screen ad to close", "none on screen");
    } else if (s == "tap-banner") {
        if (!ads.tapBanner || !ads.tapBanner()) r.fail(c, "a banner to tap", "none shown");
    } else if (s == "reward") {
        if (!ads.reward || !ads.reward()) r.fail(c, "a rewarded ad to watch", "none on screen");
    }
}

// Every verb of the format, one row each. Set-up verbs without a run are read before the first frame.
const Verb kVerbs[] = {
    {"start",
     [](const Words& w) -> std::string {
        return count(w, 1, 1);
     },
     nullptr},  // read before the first frame
    {"fps",
     [](const Words& w) -> std::string {
        std::string e;
        // The word count is settled before w[1] is read. The other shape functions keep this order
        // too, since indexing past the end of the words is undefined.
        if (!(e = count(w, 1, 1)).empty()) return e;
        double d;
        // Fractions such as 59.94 are accepted. Zero is refused, as a frame would have no finite
        // length.
        if (!toNumber(w[1], d) || d <= 0 || d > 10000) return "bad frame rate \"" + w[1] + "\"";
        return "";
     },
     nullptr},  // read before the first frame
    {"screen",
     [](const Words& w) -> std::string {
        // Words after the verb, so `screen 1080 1920 420` gives 3.
        const std::size_t n = w.size() - 1;
        std::string e;
        if (!(e = count(w, 2, 3)).empty()) return e;
        // Words 1 and 2 are the two sides; the message quotes the first one that fails.
        for (std::size_t i = 1; i < 3; ++i) {
            long long v;
            if (!toInt(w[i], v) || v < 1 || v > kMaxScreenSide)
                return "bad screen size \"" + w[i] + "\" (1 to " + std::to_string(kMaxScreenSide) + " pixels)";
        }
        double d;
        // The density is optional, so w[3] is touched only when three words follow the verb.
        // Unlike the sides it may have decimals.
        if (n == 3 && (!toNumber(w[3], d) || d <= 0 || d > kMaxDpi)) return "bad density \"" + w[3] + "\"";
        return "";
     },
     nullptr},  // read before the first frame
    {"seed",
     [](const Words& w) -> std::string {
        std::string e;
        if (!(e = count(w, 1, 1)).empty()) return e;
        long long v;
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
        // An empty name and one longer than 64 characters are refused before the characters are
        // looked at; the loop can only turn ok to false, never back.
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
        // The word none is let through before the number test because it asks for the key's
        // removal.
        if (w[2] != "none" && !toInt(w[2], v)) return "bad whole number \"" + w[2] + "\"";
        return "";
     },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        Engine& e = r.eng();
        // Removing the key differs from storing 0: afterwards `expect pref KEY none` holds, which
        // it would not with a stored 0.
        if (w[2] == "none") e.prefs().remove(w[1]);
        else e.prefs().setInt(w[1], int(std::llround(num(w[2]))));
     }},
    {"game",
     [](const Words& w) -> std::string {
        std::string e;
        if (!(e = count(w, 2, 2)).empty()) return e;
        // Only the form of the value is judged when the script is read. Whether the game has such
        // a field shows when the line runs.
        return gameValue(w[2]);
     },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        Engine& e = r.eng();
        // Both words go to the game as text. A game without a setter and a setter that refuses the
        // field or value fail the line in the same way.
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
        // The wait is turned into a number of frames, so it is counted in the session's frames and
        // not by a clock here.
        r.frames(r.framesFor(num(w[1])));
     }},
    {"frames",
     [](const Words& w) -> std::string {
        std::string e;
        if (!(e = count(w, 1, 1)).empty()) return e;
        long long v;
        // Zero is allowed; the upper bound is one hundred million frames.
        if (!toInt(w[1], v) || v < 0 || v > 100000000) return "bad whole number \"" + w[1] + "\"";
        return "";
     },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        r.frames(std::llround(num(w[1])));
     }},
    {"until",
     [](const Words& w) -> std::string {
        std::size_t end = untilEnd(w);
        // The last word has to be a duration only when untilEnd found `within`; otherwise it
        // belongs to the expectation.
        if (end < w.size() && !isSeconds(w.back())) return "bad number \"" + w.back() + "\"";
        // The verb stays at index 0 and reading starts at 1, the same layout as for `expect`. The
        // `within` part is cut off, or it would count as two surplus words of the expectation.
        return expectationShape(Words(w.begin(), w.begin() + long(end)), 1);
     },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        std::size_t end = untilEnd(w);
        // Without `within` the limit is 60 seconds.
        r.until(c, Words(w.begin(), w.begin() + long(end)), end < w.size() ? num(w.back()) : 60);
     }},
    {"press",
     [](const Words& w) -> std::string {
        std::string e;
        if (!(e = count(w, 2, 2)).empty()) return e;
        return nums(w, 1, 2);
     },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        // When the press is not accepted, no frame is run. After a successful one nothing here
        // lifts the pointer, so a later `release` is needed.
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
        // A move takes at least one frame, so a duration of 0 or one too short for a frame still
        // gives moveFinger a frame to work with.
        long long n = w.size() > 3 ? std::max<long long>(1, r.framesFor(num(w[3]))) : 1;
        r.moveFinger(0, {float(num(w[1])), float(num(w[2]))}, n);
     }},
    {"finger",
     [](const Words& w) -> std::string {
        const std::size_t n = w.size() - 1;
        long long f;
        // The size is tested first, so w[1] and w[2] exist for everything below. Numbers start at
        // 1 because `move` and `drag` use finger 0.
        if (n < 2 || !toInt(w[1], f) || f < 1 || f > 9) return "expected finger 1 to 9 and press, move or release";
        const std::string& a = w[2];
        if (a == "press") { if (n != 4) return "expected finger N press X Y"; return nums(w, 3, 4); }
        // The point starts at w[3], so the optional duration at w[5] is the third word nums sees
        // and is judged as seconds.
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
            // Six words including the verb means a duration was given; without one the finger gets
            // there in a single frame.
            long long n = w.size() > 5 ? std::max<long long>(1, r.framesFor(num(w[5]))) : 1;
            r.moveFinger(f, {float(num(w[3])), float(num(w[4]))}, n);
        } else {
            // Only release is left here, since the shape check lets no other word through.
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
        // Runs like `wait`: a pointer pressed earlier stays down because nothing here lifts it.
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
        // Two words are a point and one word is an object's name: `tap 100 200` against `tap
        // door`.
        if (n == 2) return nums(w, 1, 2);
        return "";
     },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        std::optional<Vec2> p;
        // The size includes the verb, so 3 means X and Y were given. Otherwise pressPoint finds
        // the place from the name.
        if (w.size() == 3) p = Vec2{float(num(w[1])), float(num(w[2]))};
        else p = r.pressPoint(c, w[1]);
        if (!p || !r.pointerDown(c, *p)) return;
        // One frame runs with the pointer down and another after it is lifted, so the game gets to
        // see both states. Without the step between them, press and release would fall into the
        // same frame.
        r.step();
        r.pointerUp();
        r.step();
     }},
    {"drag",
     [](const Words& w) -> std::string {
        std::string e;
        if (!(e = count(w, 3, 4)).empty()) return e;
        // Word 1 is the object's name, so the numbers start at word 2.
        return nums(w, 2, 4);
     },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        Engine& e = r.eng();
        auto p = r.pressPoint(c, w[1]);
        if (!p) return;
        Object* o = e.find(w[1]);
        Vec2 offset = o->position().xy() - *p;
        // The script names where the object should end, not the finger. With the object at 100,50
        // and the press at 90,55 the offset is 10,-5, so `drag box 300 200` moves the finger to
        // 290,205. The object then lands on 300,200 if it keeps its distance to the finger. The
        // offset has to be taken before the press, while the object is still in its starting
        // place.
        Vec2 target = Vec2{float(num(w[2])), float(num(w[3]))} - offset;
        // The drag lasts half a second when no duration is given, and at least one frame.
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
            // A plain `back` holds the key for exactly one frame. With down or up only the key's
            // state changes and no frame is run, so the script decides how long it is held.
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
        // The state is kept on the runner as well as given to the current engine.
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
        // By the time this runs there is nothing left to choose, so the line only checks that a
        // store exists and leaves its faults as they are.
        if (w[1] == "player") {
            // The store was chosen before the game started.
            if (!r.photos_) r.fail(c, "the player's photo folder", "none (no home folder)");
            return;
        }
        if (!r.photos_) {
            r.fail(c, "a photo folder", "none");
            return;
        }
        // The faults start from their defaults on each line, so a new `photos` line replaces the
        // previous one: `read-only` after `full` drops the space limit, and `writable` sets
        // neither fault.
        WriteFaults f;
        if (w[1] == "full") f.spaceLeft = 0;
        if (w[1] == "read-only") f.readOnly = true;
        r.photos_->setFaults(f);
     }},
    {"restart",
     [](const Words& w) -> std::string { return count(w, 0, 1); },
     [](Runner& r, const SessionCommand& c) {
        const auto& w = c.words;
        // A missing word is passed on as nullopt, which keeps it distinct from an empty one.
        r.restart(c, w.size() > 1 ? std::optional<std::string>(w[1]) : std::nullopt);
     }},
    {"ads",
     [](const Words& w) -> std::string {
        const std::size_t n = w.size() - 1;
        if (n < 1) return "ads what?";
        const auto& s = w[1];
        if (s == "fill") {
            // The count is tested first, so w[2] is read only when it is there.
            if (n != 2 || (w[2] != "on" && w[2] != "off")) return "expected ads fill on|off";
            return "";
        }
        if (s == "latency") {
            double d;
            if (n != 2 || !toNumber(w[2], d) || d < 0 || d > kMaxSeconds) return "expected ads latency SECONDS";
            return "";
        }
        // These three act on an ad already on screen and take no further word.
        if (s == "close" || s == "tap-banner" || s == "reward") return n == 1 ? "" : "too many words";
        return "unknown ads command \"" + s + "\"";
     },
     [](Runner& r, const SessionCommand& c) {
        adsCommand(r, c);
     }},
    {"expect",
     [](const Words& w) -> std::string {
        return expectationShape(w, 1);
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
        // This test comes before the one for the folder, so a build without pictures fails the
        // line even when no folder was asked for.
        if (!r.opt_.screenshot) {
            r.fail(c, "a screenshot", "pictures not available in this build");
            return;
        }
        if (!r.opt_.shotsDir) return;  // no folder was asked for: the picture is not taken
        std::error_code ec;
        // The overload with an error code is used because the other one throws when the folder
        // cannot be made.
        fs::create_directories(*r.opt_.shotsDir, ec);
        if (auto shot = r.opt_.screenshot(e, *r.opt_.shotsDir / w[1]); !shot)
            r.fail(c, "a screenshot " + w[1], shot.error());
     }},
};

}  // namespace

// Names are compared whole and with case, so neither a prefix nor Tap finds the row `tap`.
const Verb* findVerb(std::string_view name) {
    for (const Verb& v : kVerbs)
        if (v.name == name) return &v;
    return nullptr;
}

// The five rows without a run function, start, fps, screen, seed and language, are all listed
// here, and a new row of that kind belongs here too. pref and game are listed although they can
// run.
bool isSetup(const std::string& c) {
    return c == "start" || c == "fps" || c == "screen" || c == "seed" || c == "pref" || c == "game" ||
           c == "language";
}

bool isPlayerPhotos(const Words& w) { return w.size() == 2 && w[0] == "photos" && w[1] == "player"; }

// Needs at least one word, as w[0] is read unchecked. Of the ads commands only the two settings
// qualify; close, tap-banner and reward need something on screen, which cannot be there before the
// first frame.
bool isDeviceSetup(const Words& w) {
    const auto& c = w[0];
    return c == "network" || c == "photos" || (c == "ads" && w.size() > 1 && (w[1] == "fill" || w[1] == "latency"));
}

}  // namespace eng::session
