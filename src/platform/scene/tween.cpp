// Tweens: requests by kind (one per object and kind) and fluent tweens, both advanced once a frame.
//
// Time is kept in flicks from the request: a tween requested at game time T is at elapsed (now - T - delay), so a
// 1 s tween ends exactly 60 frames later at 60 fps, whether it was asked for by a behaviour's update (evaluated
// in the same frame at elapsed 0) or by a step sequence after the tweens ran (first seen a frame later, one frame
// in). Objects are held by id: a tween whose object went away ends quietly.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/tween.h"
#include "platform/scene/world.h"

namespace eng {
namespace {

// A shake wobbles this many times a second (rounded to whole wobbles per cycle, so that every cycle starts and
// ends on the rest angle and looping stays smooth).
constexpr double kShakeWobblesPerSecond = 4;

struct Request {
    ObjectId object;
    TweenKind kind = TweenKind::move;
    Axes to;            // move/scale: named axes; rotateTo: z degrees; rotateBy: z turns; shake: z amount
    TweenOptions opt;   // as asked, with onCompleteTarget folded into `target`
    ObjectId target;    // receiver of the completion message
    Flicks begin = 0;   // game time of the request; the delay counts from here
    Flicks delay = 0;
    Flicks duration = 0;
    int wobbles = 1;    // shake only
    bool claimed = false;  // due: it has replaced the one that moved before it
    bool started = false;
    bool dead = false;
    Vec3 from{}, dest{};  // read at the start; rotations use z
};

enum class Prop { alpha, worldX, scale };

struct Fluent {
    std::uint64_t id = 0;
    ObjectId object;
    Prop prop = Prop::alpha;
    Vec3 to{}, from{};  // alpha and x use .x
    Flicks begin = 0, delay = 0, duration = 0;
    Ease ease = Ease::linear;
    int cycles = 1;       // restart loops or there-and-back trips; < 0 endless
    bool countSet = false;
    bool pingPong = false;
    bool started = false;
    bool dead = false;
    std::function<void()> onComplete;
};

}  // namespace

struct TweenSystem::State {
    std::vector<Request> requests;
    std::vector<Fluent> fluents;
    std::uint64_t nextFluentId = 1;
    std::uint64_t generation = 0;  // bumped by clear(), so an update interrupted by it stops
};

namespace {

using State = TweenSystem::State;
State& state(World& e) { return e.tweens().state(); }

Flicks nonNegative(double seconds) { return seconds > 0 ? toFlicks(seconds) : 0; }

// ---- requests -------------------------------------------------------------------------------------------------

Vec3 readValue(const Object& o, const Request& r) {
    switch (r.kind) {
    case TweenKind::move: return r.opt.local ? o.localPosition() : o.position();
    case TweenKind::scale: return o.localScale();
    default: return {0, 0, o.rotation()};
    }
}

// Writes only the named axes, so that another tween (or the game) may drive the others meanwhile.
void writeValue(Object& o, const Request& r, Vec3 v) {
    if (r.kind == TweenKind::move || r.kind == TweenKind::scale) {
        Vec3 cur = readValue(o, r);
        if (r.to.x) cur.x = v.x;
        if (r.to.y) cur.y = v.y;
        if (r.to.z) cur.z = v.z;
        if (r.kind == TweenKind::scale) o.setLocalScale(cur);
        else if (r.opt.local) o.setLocalPosition(cur);
        else o.setPosition(cur);
        return;
    }
    o.setRotation(v.z);
}

float shortestTurn(float fromDeg, float toDeg) {
    float d = std::fmod(toDeg - fromDeg, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

void startRequest(Object& o, Request& r) {
    r.started = true;
    r.from = readValue(o, r);
    r.dest = r.from;
    switch (r.kind) {
    case TweenKind::move:
    case TweenKind::scale:
        if (r.to.x) r.dest.x = *r.to.x;
        if (r.to.y) r.dest.y = *r.to.y;
        if (r.to.z) r.dest.z = *r.to.z;
        break;
    case TweenKind::rotateTo: r.dest.z = r.from.z + shortestTurn(r.from.z, r.to.z.value_or(r.from.z)); break;
    case TweenKind::rotateBy: r.dest.z = r.from.z + r.to.z.value_or(0) * 360.0f; break;
    case TweenKind::shake: break;
    }
}

Vec3 valueAt(const Request& r, double p) {
    float e = evaluate(r.opt.ease, float(p));
    if (r.kind == TweenKind::shake) {
        double wobble = std::sin(2 * std::numbers::pi * r.wobbles * p);
        float offset = float(double(r.to.z.value_or(0)) * (1.0 - double(e)) * wobble);
        return {0, 0, r.from.z + offset};
    }
    return {std::lerp(r.from.x, r.dest.x, e), std::lerp(r.from.y, r.dest.y, e), std::lerp(r.from.z, r.dest.z, e)};
}

Vec3 finalValue(const Request& r) {
    switch (r.kind) {
    case TweenKind::rotateTo: return {0, 0, r.to.z.value_or(r.dest.z)};  // the angle as asked, not +-360
    case TweenKind::shake: return r.from;
    default: return r.dest;
    }
}

// Ends a request without completing it: the values stay, except a shake, which puts the rotation back.
void stopRequest(Request& r, World* e) {
    if (r.dead) return;
    r.dead = true;
    if (r.kind == TweenKind::shake && r.started && e)
        if (Object* o = e->get(r.object)) o->setRotation(r.from.z);
}

bool sameRequest(const Request& r, const Axes& to, const TweenOptions& opt, ObjectId target) {
    return r.to.x == to.x && r.to.y == to.y && r.to.z == to.z && r.opt.time == opt.time &&
           r.opt.delay == opt.delay && r.opt.ease == opt.ease && r.opt.loop == opt.loop &&
           r.opt.local == opt.local && r.opt.speed == opt.speed && r.opt.onComplete == opt.onComplete &&
           r.target == target;
}

void request(Object* o, TweenKind kind, Axes to, TweenOptions opt) {
    if (!o || o->destroyed()) return;
    World& eng = o->world();
    ObjectId target = opt.onCompleteTarget ? opt.onCompleteTarget->id() : o->id();
    opt.onCompleteTarget = nullptr;
    auto& list = state(eng).requests;
    // A repeat of the latest request of this kind (running or still waiting) is no new request. Anything else
    // waits out its delay beside the running one, and replaces it only when it starts to move.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->dead || it->kind != kind || !(it->object == o->id())) continue;
        if (sameRequest(*it, to, opt, target)) return;
        break;
    }
    Request r;
    r.object = o->id();
    r.kind = kind;
    r.to = to;
    r.target = target;
    r.begin = eng.now();
    r.delay = nonNegative(opt.delay);
    if (kind == TweenKind::rotateBy && opt.speed > 0)
        r.duration = nonNegative(std::abs(double(to.z.value_or(0)) * 360.0) / opt.speed);
    else
        r.duration = nonNegative(opt.time);
    if (kind == TweenKind::shake)
        r.wobbles = std::max(1, int(std::lround(std::max(0.0, opt.time) * kShakeWobblesPerSecond)));
    r.opt = std::move(opt);
    list.push_back(std::move(r));
}

// Progress in [0, 1] after `e` flicks of running; sets `finished` for a non-looping tween that is through.
double progress(Flicks e, Flicks duration, Loop loop, bool& finished) {
    finished = false;
    if (duration <= 0) {
        finished = loop == Loop::none;
        return 1;
    }
    switch (loop) {
    case Loop::none:
        if (e >= duration) {
            finished = true;
            return 1;
        }
        return double(e) / double(duration);
    case Loop::loop: return double(e % duration) / double(duration);
    case Loop::pingPong: {
        Flicks ph = e % (2 * duration);
        return ph <= duration ? double(ph) / double(duration) : double(2 * duration - ph) / double(duration);
    }
    }
    return 1;
}

// Replace-or-drop, at the moment a request starts to move: it stops the one of its object and kind that moves
// already, or is dropped when every value equals that one's. Returns false when dropped.
bool claim(State& s, std::size_t i, World& eng) {
    Request& r = s.requests[i];
    for (std::size_t j = 0; j < s.requests.size(); ++j) {
        Request& q = s.requests[j];
        if (j == i || q.dead || !(q.started || q.claimed) || q.kind != r.kind || !(q.object == r.object)) continue;
        if (sameRequest(q, r.to, r.opt, r.target)) {
            r.dead = true;
            return false;
        }
        stopRequest(q, &eng);
        break;  // at most one moves per object and kind
    }
    r.claimed = true;
    return true;
}

void updateRequests(World& eng) {
    State& s = state(eng);
    const std::uint64_t gen = s.generation;
    const Flicks now = eng.now();
    // Requests due this frame take over before anything moves, so a replaced tween takes no further step.
    for (std::size_t i = 0; i < s.requests.size(); ++i) {
        const Request& r = s.requests[i];
        if (!r.dead && !r.started && !r.claimed && now - r.begin - r.delay >= 0) claim(s, i, eng);
    }
    for (std::size_t i = 0; i < s.requests.size() && s.generation == gen; ++i) {
        Request& r = s.requests[i];
        if (r.dead) continue;
        Object* o = eng.get(r.object);
        if (!o || o->destroyed()) {
            r.dead = true;
            continue;
        }
        Flicks e = now - r.begin - r.delay;
        if (e < 0) continue;
        if (!r.claimed && !claim(s, i, eng)) continue;  // asked for during this walk (a completion message)
        if (!r.started) startRequest(*o, r);
        bool finished = false;
        double p = progress(e, r.duration, r.opt.loop, finished);
        if (!finished) {
            writeValue(*o, r, valueAt(r, p));
            continue;
        }
        writeValue(*o, r, finalValue(r));
        r.dead = true;
        if (r.opt.onComplete.empty()) continue;
        std::string message = std::move(r.opt.onComplete);  // r may move while the message runs
        if (Object* t = eng.get(r.target); t && !t->destroyed()) t->send(message);
    }
    if (s.generation == gen) std::erase_if(s.requests, [](const Request& r) { return r.dead; });
}

// ---- fluent tweens --------------------------------------------------------------------------------------------

Fluent* findFluent(World* e, std::uint64_t id) {
    if (!e) return nullptr;
    auto& list = state(*e).fluents;
    for (auto it = list.rbegin(); it != list.rend(); ++it)  // setters follow the creation at once
        if (it->id == id) return it->dead ? nullptr : &*it;
    return nullptr;
}

Vec3 readFluent(const Object& o, Prop p) {
    switch (p) {
    case Prop::alpha: return {o.sprite() ? o.sprite()->color.a : 1.0f, 0, 0};
    case Prop::worldX: return {o.position().x, 0, 0};
    case Prop::scale: return o.localScale();
    }
    return {};
}

void writeFluent(Object& o, Prop p, Vec3 v) {
    switch (p) {
    case Prop::alpha:
        if (o.sprite()) o.sprite()->color.a = v.x;
        break;
    case Prop::worldX: {
        Vec3 w = o.position();
        w.x = v.x;
        o.setPosition(w);
        break;
    }
    case Prop::scale: o.setLocalScale(v); break;
    }
}

FluentTween makeFluent(Object* o, Prop prop, Vec3 to, double time) {
    if (!o || o->destroyed()) return FluentTween{};
    State& s = state(o->world());
    Fluent f;
    f.id = s.nextFluentId++;
    f.object = o->id();
    f.prop = prop;
    f.to = to;
    f.begin = o->world().now();
    f.duration = nonNegative(time);
    s.fluents.push_back(std::move(f));
    return FluentTween{o->world(), s.fluents.back().id};
}

void updateFluents(World& eng) {
    State& s = state(eng);
    const std::uint64_t gen = s.generation;
    const Flicks now = eng.now();
    for (std::size_t i = 0; i < s.fluents.size() && s.generation == gen; ++i) {
        Fluent& f = s.fluents[i];
        if (f.dead) continue;
        Object* o = eng.get(f.object);
        if (!o || o->destroyed()) {
            f.dead = true;
            continue;
        }
        Flicks e = now - f.begin - f.delay;  // the delay comes once, before the first cycle
        if (e < 0) continue;
        if (!f.started) {
            f.started = true;
            f.from = readFluent(*o, f.prop);
        }
        const Flicks cycle = f.pingPong ? 2 * f.duration : f.duration;
        const bool endless = f.cycles < 0;
        double p = 1;
        if (cycle <= 0 || (!endless && e >= cycle * f.cycles)) {
            if (!endless) {
                writeFluent(*o, f.prop, f.pingPong ? f.from : f.to);
                f.dead = true;
                auto fn = std::move(f.onComplete);  // f may move while the callback runs
                if (fn) fn();
                continue;
            }
        } else {
            Flicks ph = e % cycle;
            p = ph <= f.duration ? double(ph) / double(f.duration) : double(cycle - ph) / double(f.duration);
        }
        float k = evaluate(f.ease, float(p));
        writeFluent(*o, f.prop,
                    {std::lerp(f.from.x, f.to.x, k), std::lerp(f.from.y, f.to.y, k), std::lerp(f.from.z, f.to.z, k)});
    }
    if (s.generation == gen) std::erase_if(s.fluents, [](const Fluent& f) { return f.dead; });
}

}  // namespace

// ---- requests -------------------------------------------------------------------------------------------------

void moveTo(Object* o, Axes to, TweenOptions opt) { request(o, TweenKind::move, to, std::move(opt)); }

void scaleTo(Object* o, Axes to, TweenOptions opt) { request(o, TweenKind::scale, to, std::move(opt)); }

void rotateTo(Object* o, float zDegrees, TweenOptions opt) {
    Axes a;
    a.z = zDegrees;
    request(o, TweenKind::rotateTo, a, std::move(opt));
}

void rotateBy(Object* o, float zTurns, TweenOptions opt) {
    Axes a;
    a.z = zTurns;
    request(o, TweenKind::rotateBy, a, std::move(opt));
}

void shakeRotation(Object* o, Vec3 amount, TweenOptions opt) {
    Axes a;
    a.x = amount.x;
    a.y = amount.y;
    a.z = amount.z;
    request(o, TweenKind::shake, a, std::move(opt));
}

void stopTweens(Object* o, TweenKind kind) {
    if (!o) return;
    for (auto& r : state(o->world()).requests)
        if (!r.dead && r.kind == kind && r.object == o->id()) stopRequest(r, &o->world());
}

void stopAllTweens(Object* o) {
    if (!o) return;
    for (auto& r : state(o->world()).requests)
        if (!r.dead && r.object == o->id()) stopRequest(r, &o->world());
}

bool hasTween(Object* o, TweenKind kind) {
    if (!o) return false;
    for (const auto& r : state(o->world()).requests)
        if (!r.dead && r.kind == kind && r.object == o->id()) return true;
    return false;
}

int runningTweenCount(World& e) {
    const State& s = state(e);
    auto live = [](const auto& t) { return !t.dead; };
    return int(std::count_if(s.requests.begin(), s.requests.end(), live) +
               std::count_if(s.fluents.begin(), s.fluents.end(), live));
}

// ---- fluent tweens --------------------------------------------------------------------------------------------

FluentTween& FluentTween::setDelay(double seconds) {
    if (Fluent* f = findFluent(world_, id_)) f->delay = nonNegative(seconds);
    return *this;
}

FluentTween& FluentTween::setEase(Ease e) {
    if (Fluent* f = findFluent(world_, id_)) f->ease = e;
    return *this;
}

FluentTween& FluentTween::setLoopCount(int count) {
    if (Fluent* f = findFluent(world_, id_)) {
        f->cycles = count < 0 ? -1 : std::max(1, count);
        f->countSet = true;
    }
    return *this;
}

FluentTween& FluentTween::setLoopClamp() {
    if (Fluent* f = findFluent(world_, id_)) {
        f->pingPong = false;
        if (!f->countSet) f->cycles = -1;  // looping without a count means for ever
    }
    return *this;
}

FluentTween& FluentTween::setLoopPingPong(int count) {
    if (Fluent* f = findFluent(world_, id_)) {
        f->pingPong = true;
        f->cycles = count < 0 ? -1 : std::max(1, count);
        f->countSet = true;
    }
    return *this;
}

FluentTween& FluentTween::setOnComplete(std::function<void()> fn) {
    if (Fluent* f = findFluent(world_, id_)) f->onComplete = std::move(fn);
    return *this;
}

FluentTween fadeAlpha(Object* o, float to, double time) { return makeFluent(o, Prop::alpha, {to, 0, 0}, time); }

FluentTween moveX(Object* o, float toWorldX, double time) {
    return makeFluent(o, Prop::worldX, {toWorldX, 0, 0}, time);
}

FluentTween scaleFluent(Object* o, Vec3 to, double time) { return makeFluent(o, Prop::scale, to, time); }

void cancelFluent(Object* o) {
    if (!o) return;
    for (auto& f : state(o->world()).fluents)
        if (f.object == o->id()) f.dead = true;
}

// ---- engine ---------------------------------------------------------------------------------------------------

TweenSystem::TweenSystem() : state_(std::make_unique<State>()) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::update(World& e) {
    updateRequests(e);
    updateFluents(e);
}

void TweenSystem::clear() {
    State& s = *state_;
    s.requests.clear();
    s.fluents.clear();
    ++s.generation;
}

}  // namespace eng
