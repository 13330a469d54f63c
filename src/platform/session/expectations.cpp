// The expectations of a session script, one row each: its name, how its words are read, what it is about and how
// it is checked. A new expectation is one row here; the reader and the runner find it by name.
#include "platform/session/expectations.h"

#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "platform/session/runner.h"

namespace eng::session {

namespace {

using Args = std::span<const std::string>;

// Who an expectation is about, found before its check runs: nothing in particular, the active object its first
// word names, or that object even when inactive.
enum class About { game, activeObject, anyObject };

// What a check reads and where it says what it expected.
struct Probe {
    // Gives the checks the log and address cursors and the ads control, which live on the runner
    // and not on the engine.
    Runner& r;
    Engine& e;
    // A view into the caller's words, not a copy, so it must not outlive the check. The name is
    // left out: a[0] is the first word after it.
    Args a;               // the words after the expectation's name
    // Stays null for rows marked About::game; for the other rows checkExpectation has set it
    // before the check runs, so they use it without a test.
    Object* o = nullptr;  // the object, for expectations about one
    // This and broken refer to the caller's variables, so a check reports through them besides its
    // return value.
    std::string& what;    // what was expected, as the failure line says it
    bool& broken;         // the check cannot be made here at all: waiting will not help
};

// A row serves twice. When the script is read, args decides whether the words fit; when it runs,
// check does the work. Because the shape was tested first, a check may index the required words
// and convert numbers without testing them again. A row whose args promise less than its check
// reads would break that.
struct Expectation {
    std::string_view name;
    // The words after the name, one kind each: `word` (any), `bool`, `number`, `limited` (a number within
    // ±1e6), `whole` (an int of the game), `count` (a whole number from 0), `a|b|c` (one of those); in
    // brackets when it may be left out (only at the end).
    std::string_view args;
    About about;
    // "" when it holds, else what was got.
    std::string (*check)(Probe& p);
};

// Spelled as the script spells it, so results can be compared with the script's word as text.
std::string truth(bool b) { return b ? "true" : "false"; }

// Brings an angle into the range above -180 up to and including 180, so that each direction has
// one value: 270 becomes -90, 540 becomes 180 and -180 becomes 180. After fmod the angle lies
// strictly between -360 and 360, so a single correction by 360 is enough.
float normAngle(float a) {
    a = std::fmod(a, 360.f);
    if (a <= -180.f) a += 360.f;
    if (a > 180.f) a -= 360.f;
    return a;
}

// Serves `exists` and `missing`, which differ only in want. An inactive object counts as absent
// for both, because find looks at active ones.
std::string presence(Probe& p, bool want) {
    p.what = (want ? "an active object \"" : "no active object \"") + p.a[0] + "\"";
    bool has = p.e.find(p.a[0]) != nullptr;
    return has == want ? "" : (has ? "one" : "none");
}

// `log`, `log-starts` and `no-log` look from the cursor on; a match moves the cursor just past its line, so
// lines of one frame can be expected in order.
std::string logLine(Probe& p, bool starts, bool wanted) {
    const auto& lines = Log::lines();
    const std::string& t = p.a[0];
    std::optional<std::size_t> at;
    // The first match from the cursor on wins, and setting at ends the loop. Lines before the
    // cursor were passed by earlier expectations and are not looked at again.
    for (std::size_t i = p.r.logCursor_; i < lines.size() && !at; ++i)
        if (starts ? lines[i].rfind(t, 0) == 0 : lines[i] == t) at = i;
    // `no-log` leaves before the pending cursor is set, so checking that a line is absent skips
    // nothing for later expectations.
    if (!wanted) {
        p.what = "no log \"" + t + "\"";
        return at ? "such a line" : "";
    }
    p.what = starts ? "a log line starting \"" + t + "\"" : "log \"" + t + "\"";
    // Only the pending cursor is written, for a match at index 7 it becomes 8. logCursor_ itself
    // stays put here, so a check that is repeated searches from the same place.
    if (at) p.r.pendingLogCursor_ = *at + 1;
    return at ? "" : "no such line";
}

std::string place(Probe& p, const char* kind, Vec3 v) {
    // The tolerance is the optional fourth word and 0.001 without it.
    double tol = p.a.size() > 3 ? num(p.a[3]) : 0.001;
    p.what = std::string(kind) + " " + p.a[0] + " " + p.a[1] + " " + p.a[2];
    // Only x and y are compared; z plays no part in position or local-position.
    bool ok = std::fabs(v.x - num(p.a[1])) <= tol && std::fabs(v.y - num(p.a[2])) <= tol;
    return ok ? "" : fmt(v.x) + " " + fmt(v.y);
}

// `button` and `message` read the scene button on the object; null (and the failure said) when it has none.
std::optional<GameProbes::Button> sceneButton(Probe& p) {
    // A game without a button probe is treated like an object without a button, so the expectation
    // simply does not hold and is not marked broken.
    auto b = p.e.probes().button ? p.e.probes().button(*p.o) : std::nullopt;
    if (!b) p.what = "a scene button on \"" + p.a[0] + "\"";
    return b;
}

const Expectation kExpectations[] = {
    {"scene", "word", About::game,
     [](Probe& p) -> std::string {
         p.what = "scene " + p.a[0];
         return p.e.currentSceneName() == p.a[0] ? "" : "scene " + p.e.currentSceneName();
     }},
    {"exists", "word", About::game, [](Probe& p) { return presence(p, true); }},
    {"missing", "word", About::game, [](Probe& p) { return presence(p, false); }},
    {"active", "word bool", About::anyObject,
     [](Probe& p) -> std::string {
         p.what = "active " + p.a[0] + " " + p.a[1];
         // Goes by the whole hierarchy, so an object under an inactive parent counts as inactive
         // too.
         std::string got = truth(p.o->activeInHierarchy());
         return got == p.a[1] ? "" : got;
     }},
    {"photos", "count", About::game,
     [](Probe& p) -> std::string {
         // Without a photo store the count is 0, so `photos 0` holds there.
         std::size_t n = p.e.photos() ? p.e.photos()->count() : 0;
         p.what = "photos " + p.a[0];
         return n == std::size_t(std::llround(num(p.a[0]))) ? "" : std::to_string(n);
     }},
    {"position", "word number number [number]", About::activeObject,
     [](Probe& p) { return place(p, "position", p.o->position()); }},
    {"local-position", "word number number [number]", About::activeObject,
     [](Probe& p) { return place(p, "local-position", p.o->localPosition()); }},
    {"scale", "word number number [number] [number]", About::activeObject,
     [](Probe& p) -> std::string {
         Vec3 s = p.o->localScale();
         // Two numbers are x and y, a third is z and a fourth the tolerance. A tolerance can
         // therefore be given only together with z: `scale box 1 1 1 0.05`.
         std::size_t n = p.a.size() - 1;  // numbers given
         double tol = n == 4 ? num(p.a[4]) : 0.001;
         p.what = "scale " + p.a[0];
         for (std::size_t i = 1; i < p.a.size(); ++i) p.what += " " + p.a[i];
         bool ok = std::fabs(s.x - num(p.a[1])) <= tol && std::fabs(s.y - num(p.a[2])) <= tol;
         // z is left out of the comparison unless the script states it, although the failure text
         // shows it either way.
         if (n >= 3) ok = ok && std::fabs(s.z - num(p.a[3])) <= tol;
         return ok ? "" : fmt(s.x) + " " + fmt(s.y) + " " + fmt(s.z);
     }},
    {"rotation", "word limited [limited]", About::activeObject,
     [](Probe& p) -> std::string {
         double tol = p.a.size() > 2 ? num(p.a[2]) : 0.1;
         float got = normAngle(p.o->rotation());
         float want = normAngle(float(num(p.a[1])));
         p.what = "rotation " + p.a[0] + " " + p.a[1];
         // The difference is normalized again because two close angles can lie on either side of
         // 180: 179 and -179 differ by 358, which becomes -2, so they are 2 degrees apart.
         return std::fabs(normAngle(got - want)) <= tol ? "" : fmt(got);
     }},
    {"frame", "word word", About::activeObject,
     [](Probe& p) -> std::string {
         p.what = "frame " + p.a[0] + " " + p.a[1];
         // what is filled in before this return, so the failure line can still say which frame was
         // wanted. The other sprite checks keep the same order.
         if (!p.o->sprite()) return "no sprite";
         return p.o->sprite()->frame == p.a[1] ? "" : p.o->sprite()->frame;
     }},
    {"alpha", "word limited [limited]", About::activeObject,
     [](Probe& p) -> std::string {
         double tol = p.a.size() > 2 ? num(p.a[2]) : 0.001;
         p.what = "alpha " + p.a[0] + " " + p.a[1];
         if (!p.o->sprite()) return "no sprite";
         float a = p.o->sprite()->color.a;
         // Only the sprite's own alpha is read here; nothing from a parent is multiplied in.
         return std::fabs(a - num(p.a[1])) <= tol ? "" : fmt(a);
     }},
    {"order", "word whole", About::activeObject,
     [](Probe& p) -> std::string {
         p.what = "order " + p.a[0] + " " + p.a[1];
         if (!p.o->sprite()) return "no sprite";
         int order = p.o->sprite()->order;
         return order == std::llround(num(p.a[1])) ? "" : std::to_string(order);
     }},
    {"playing", "word bool", About::activeObject,
     [](Probe& p) -> std::string {
         p.what = "playing " + p.a[0] + " " + p.a[1];
         Object& o = *p.o;
         bool playing;
         // The first part the object has decides, in the order audio, particles, animator. An
         // object with a silent audio source and a running animator therefore counts as not
         // playing.
         if (o.audio()) playing = o.audio()->isPlaying() && !p.e.audioHeld();  // held under a full-screen ad, or resting
         else if (o.particles()) playing = o.particles()->isPlaying();
         else if (o.animator()) playing = o.animator()->isPlaying() && !o.animator()->isPaused();
         else return "nothing that plays";
         return truth(playing) == p.a[1] ? "" : truth(playing);
     }},
    {"audible", "word bool", About::activeObject,
     [](Probe& p) -> std::string {
         p.what = "audible " + p.a[0] + " " + p.a[1];
         if (!p.o->audio()) return "no audio source";
         std::string got = truth(p.o->audio()->audible());
         return got == p.a[1] ? "" : got;
     }},
    {"parent", "word word", About::activeObject,
     [](Probe& p) -> std::string {
         p.what = "parent " + p.a[0] + " " + p.a[1];
         // An object without a parent reports none, so `parent door none` checks that it stands at
         // the top.
         std::string got = p.o->parent() ? p.o->parent()->name() : "none";
         return got == p.a[1] ? "" : got;
     }},
    {"children", "word whole", About::activeObject,
     [](Probe& p) -> std::string {
         long long n = 0;
         // Children already destroyed can still be in the list and are left out of the count.
         for (auto* ch : p.o->children()) n += !ch->destroyed();
         p.what = "children " + p.a[0] + " " + p.a[1];
         return n == std::llround(num(p.a[1])) ? "" : std::to_string(n);
     }},
    {"draggable", "word bool", About::activeObject,
     [](Probe& p) -> std::string {
         if (!p.e.probes().draggable) {
             // Without the probe no later frame can change the answer, so the check is marked
             // broken instead of merely unfulfilled.
             p.broken = true;
             return "no draggable probe";
         }
         std::string got = truth(p.e.probes().draggable(*p.o));
         p.what = "draggable " + p.a[0] + " " + p.a[1];
         return got == p.a[1] ? "" : got;
     }},
    {"button", "word enabled|disabled", About::activeObject,
     [](Probe& p) -> std::string {
         auto b = sceneButton(p);
         if (!b) return "none";
         // Replaces the text only once a button was found; otherwise the one set by sceneButton
         // stands.
         p.what = "button " + p.a[0] + " " + p.a[1];
         std::string got = b->enabled ? "enabled" : "disabled";
         return got == p.a[1] ? "" : got;
     }},
    {"message", "word word", About::activeObject,
     [](Probe& p) -> std::string {
         auto b = sceneButton(p);
         if (!b) return "none";
         p.what = "message " + p.a[0] + " " + p.a[1];
         return b->releaseMessage == p.a[1] ? "" : b->releaseMessage;
     }},
    {"game", "word word", About::game,
     [](Probe& p) -> std::string {
         p.what = "game " + p.a[0] + " " + p.a[1];
         // A game that offers no state at all makes the check broken. An unknown field below does
         // not, so it counts as an ordinary failure.
         if (!p.e.gameState().get) {
             p.broken = true;
             return "no game state";
         }
         auto v = p.e.gameState().get(p.a[0]);
         if (!v) return "no such field";
         // The game's value is text as well, and numbers in it may differ by 0.001.
         return valueMatches(*v, p.a[1], 0.001) ? "" : *v;
     }},
    {"field", "word word word", About::activeObject,
     [](Probe& p) -> std::string {
         p.what = "field " + p.a[0] + " " + p.a[1] + " " + p.a[2];
         // The behaviours are searched in their order and the first field of that name decides,
         // even when a later behaviour has one of the same name that would match.
         for (auto& b : p.o->behaviours())
             for (auto& fe : b->fields())
                 if (fe.name == p.a[1]) {
                     std::string got = fe.get(*b);
                     return valueMatches(got, p.a[2], 0.001) ? "" : got;
                 }
         return "no such field";
     }},
    {"pref", "word word", About::game,
     [](Probe& p) -> std::string {
         const std::string& key = p.a[0];
         p.what = "pref " + key + " " + p.a[1];
         // Asked separately because getInt with a default of 0 cannot tell a missing key from a
         // stored 0.
         bool has = p.e.prefs().has(key);
         if (p.a[1] == "none") return has ? std::to_string(p.e.prefs().getInt(key, 0)) : "";
         if (!has) return "none";
         std::string v = std::to_string(p.e.prefs().getInt(key, 0));
         // Preferences are whole numbers, so no tolerance is given.
         return valueMatches(v, p.a[1], 0) ? "" : v;
     }},
    {"log", "word", About::game, [](Probe& p) { return logLine(p, false, true); }},
    {"no-log", "word", About::game, [](Probe& p) { return logLine(p, false, false); }},
    {"log-starts", "word", About::game, [](Probe& p) { return logLine(p, true, true); }},
    {"log-count", "word whole", About::game,
     [](Probe& p) -> std::string {
         long long n = 0;
         // Counts over the whole log and ignores the cursor, so lines matched by earlier
         // expectations count again. The text has to stand at the start of the line.
         for (auto& l : Log::lines()) n += l.rfind(p.a[0], 0) == 0;
         long long want = std::llround(num(p.a[1]));
         p.what = std::to_string(want) + " log lines starting \"" + p.a[0] + "\"";
         return n == want ? "" : std::to_string(n);
     }},
    {"opened", "word", About::game,
     [](Probe& p) -> std::string {
         const auto& ops = p.e.urls().opened();
         std::optional<std::size_t> at;
         // Works like the log search: from the cursor to the first match, which has to be the
         // whole address.
         for (std::size_t i = p.r.openedCursor_; i < ops.size() && !at; ++i)
             if (ops[i] == p.a[0]) at = i;
         p.what = "opened \"" + p.a[0] + "\"";
         if (at) p.r.pendingOpenedCursor_ = *at + 1;
         // On a failure the newest address is shown if any came after the cursor, else nothing.
         // With addresses A and B recorded and the cursor at 1, expecting C reports B; with the
         // cursor at 2 it reports nothing.
         return at ? "" : (ops.size() > p.r.openedCursor_ ? "\"" + ops.back() + "\"" : "nothing");
     }},
    {"opened-count", "whole", About::game,
     [](Probe& p) -> std::string {
         // Counts the recorded list as a whole, whatever the cursor has passed.
         auto n = (long long)p.e.urls().opened().size();
         p.what = p.a[0] + " addresses opened";
         return n == std::llround(num(p.a[0])) ? "" : std::to_string(n);
     }},
    {"quit", "", About::game,
     [](Probe& p) -> std::string {
         p.what = "the game to ask to quit";
         return p.e.quitRequested() ? "" : "no request";
     }},
    {"ad", "interstitial|rewarded|none", About::game,
     [](Probe& p) -> std::string {
         p.what = "full-screen ad " + p.a[0];
         // Either the ads control or this one callback may be missing, and the pointer has to be
         // tested first.
         if (!p.r.ads_ || !p.r.ads_->fullScreen) {
             p.broken = true;
             return "ads not available";
         }
         std::string got = p.r.ads_->fullScreen();
         return got == p.a[0] ? "" : got;
     }},
    {"banner", "word shown|hidden", About::game,
     [](Probe& p) -> std::string {
         p.what = "banner " + p.a[0] + " " + p.a[1];
         if (!p.r.ads_ || !p.r.ads_->bannerShown) {
             p.broken = true;
             return "ads not available";
         }
         bool shown = p.r.ads_->bannerShown(p.a[0]);
         // Both sides are turned into a bool, so the word hidden matches a banner that is not
         // shown.
         return shown == (p.a[1] == "shown") ? "" : (shown ? "shown" : "hidden");
     }},
};

// Null for an unknown name, which both callers turn into a message.
const Expectation* findExpectation(std::string_view name) {
    for (const Expectation& x : kExpectations)
        if (x.name == name) return &x;
    return nullptr;
}

// The kinds of an expectation's words, in order, and how many must be given.
struct ArgKinds {
    std::vector<std::string_view> kinds;
    // Kinds without brackets. The size of kinds is the upper limit and this the lower one.
    std::size_t required = 0;
};

// Splits a row's args at single spaces: `word number number [number]` gives four kinds, three of
// them required, and an empty text gives none, as for `quit`. The kinds are views into the text
// passed in, so they stay valid only as long as it does; here those are the literals of the table.
ArgKinds argKinds(std::string_view words) {
    ArgKinds k;
    while (!words.empty()) {
        auto end = words.find(' ');
        std::string_view kind = words.substr(0, end);
        // After the last kind there is no space left and the rest becomes empty, which ends the
        // loop.
        words = end == std::string_view::npos ? std::string_view{} : words.substr(end + 1);
        // Cuts off both brackets, so [number] is stored as number and read like a required one.
        if (kind.front() == '[') kind = kind.substr(1, kind.size() - 2);
        else ++k.required;
        k.kinds.push_back(kind);
    }
    return k;
}

// "" when `word` reads as `kind`, else why not.
std::string readWord(std::string_view kind, const std::string& word) {
    // The two values are thrown away: only whether the word can be read matters here, and the
    // check converts it again when it runs.
    double d;
    long long v;
    if (kind == "word") return "";
    if (kind == "bool") return isBool(word) ? "" : "expected true or false, got \"" + word + "\"";
    if (kind == "number") return toNumber(word, d) ? "" : "bad number \"" + word + "\"";
    // Bounded because rotation narrows the number to float, where very large angles would lose
    // their degrees.
    if (kind == "limited") return toNumber(word, d) && std::fabs(d) <= 1e6 ? "" : "bad number \"" + word + "\"";
    if (kind == "whole") return toInt(word, v) ? "" : "bad whole number \"" + word + "\"";
    if (kind == "count") return toInt(word, v) && v >= 0 ? "" : "bad whole number \"" + word + "\"";
    // One of a few words: "expected a or b", "expected a, b or c".
    std::vector<std::string_view> choices;
    // Has no condition because the last choice has no bar behind it: it is stored first and the
    // loop left afterwards.
    for (std::size_t at = 0;;) {
        auto bar = kind.find('|', at);
        // For `interstitial|rewarded|none` the first bar is at 12, so 12 characters are taken and
        // the search goes on at 13. With no bar left, npos as the length takes the rest.
        choices.push_back(kind.substr(at, bar == std::string_view::npos ? bar : bar - at));
        if (bar == std::string_view::npos) break;
        at = bar + 1;
    }
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == word) return "";
        // The last choice is joined with or, the ones between with a comma: `interstitial,
        // rewarded or none`. The list is used only when no choice matched on the way.
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + std::string(choices[i]);
    }
    return "expected " + list;
}

}  // namespace

// Tests the words when the script is read. from is the index of the expectation's name, and the
// words before it belong to the command. The result is empty when they fit, else the reason.
std::string expectationShape(const Words& w, std::size_t from) {
    if (w.size() <= from) return "expectation missing";
    const std::string& k = w[from];
    const Expectation* x = findExpectation(k);
    if (!x) return "unknown expectation \"" + k + "\"";
    ArgKinds kinds = argKinds(x->args);
    // `expect position door 1 2` has five words and from is 1, so n is 3, the least that
    // `position` takes.
    const std::size_t n = w.size() - from - 1;
    if (n < kinds.required || n > kinds.kinds.size()) return "wrong number of words for \"" + k + "\"";
    // The kinds are matched by place. That works because optional ones stand only at the end, so a
    // word left out never shifts the others.
    for (std::size_t i = 0; i < n; ++i)
        if (auto why = readWord(kinds.kinds[i], w[from + 1 + i]); !why.empty()) return why;
    return "";
}

// Expects words that expectationShape accepted with the same from, as neither w[from] nor the
// arguments are tested here. An empty result means the expectation holds; else it is what was
// found, with what saying what was wanted.
std::string checkExpectation(Runner& r, const Words& w, std::size_t from, std::string& what, bool& broken) {
    // Cleared first, because the caller's variable may still hold the answer of an earlier check.
    broken = false;
    const Expectation* x = findExpectation(w[from]);
    if (!x) {
        what = w[from];
        broken = true;
        return "unknown expectation";
    }
    // The words up to and including the name are dropped: with from 1 the arguments begin at w[2].
    Probe p{r, r.eng(), Args(w).subspan(from + 1), nullptr, what, broken};
    if (x->about != About::game) {
        // Only `active` looks at inactive objects too; every other object expectation reads the active one.
        const std::string& name = p.a[0];
        p.o = p.e.find(name);
        // The active object is preferred, and the wider search runs only when there is none, so an
        // inactive one of the same name does not hide it.
        if (!p.o && x->about == About::anyObject) p.o = p.e.findAny(name);
        // broken stays false here, since an object that is missing now may appear in a later
        // frame.
        if (!p.o) {
            what = (x->about == About::anyObject ? "an object \"" : "an active object \"") + name + "\"";
            return "none";
        }
    }
    return x->check(p);
}

}  // namespace eng::session
