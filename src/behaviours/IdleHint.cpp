/*
 * Finds the first gesture in the list whose conditions hold and, after enough idle time, moves its
 * own object through a repeating demonstration of it. update drives the rest: it picks the live
 * gesture, answers new touches, and hides the hand and restarts the wait while a finger is down or
 * a holdWhile object is shown. place computes the hand's position, scale and alpha from the time
 * since it appeared, and hide sets that time back to zero.
 */
#include "behaviours/IdleHint.h"

#include <algorithm>
#include <cmath>

#include "behaviours/Drag.h"
#include "behaviours/SceneButton.h"
#include "platform/scene/tween.h"

namespace behaviours {

DC_REGISTER_BEHAVIOUR(IdleHint);

namespace {
constexpr double kCycle = 2.0;     // one showing of a gesture, then it starts again
constexpr double kFadeIn = 0.25;
constexpr float kPi = 3.14159265f;

// Fewer than two numbers give (0, 0), so a gesture without "grab" is held at the item's pivot.
eng::Vec2 vec2(const std::vector<float>& v) { return v.size() >= 2 ? eng::Vec2{v[0], v[1]} : eng::Vec2{}; }

bool shown(const eng::Object& o) {
    // World scale, so an object under a parent scaled to zero counts as hidden too.
    eng::Vec3 s = o.worldScale();
    return std::abs(s.x) > 0.01f && std::abs(s.y) > 0.01f;
}

bool spriteContains(const eng::Object& o, eng::Vec2 p) {
    if (!o.sprite() || !shown(o)) return false;
    const eng::Vec2 size = o.sprite()->frameSize();
    const eng::Vec3 s = o.worldScale(), c = o.position();
    // Both sides are doubled instead of halving the size: a frame 2 wide at scale 0.5 spans 1, and
    // a point 0.4 from the centre gives 0.8, a hit. Rotation is not considered, and the position
    // is taken as the sprite's middle.
    return std::abs(p.x - c.x) * 2 < size.x * std::abs(s.x) && std::abs(p.y - c.y) * 2 < size.y * std::abs(s.y);
}

std::string fieldOf(const eng::Object& o, const std::string& name) {
    for (auto& b : o.behaviours())
        if (!b->removing())
            for (auto& f : b->fields())
                if (f.name == name) return f.get(*b);
    return {};
}
}  // namespace

void IdleHint::configure(const eng::Settings& s) {
    after = s.getFloat("after", after);
    items = s.getString("items", items);
    size = s.getFloat("size", size);
    notYet = s.getString("notYet", notYet);
    answerItems = s.getStrings("answers");
    holdWhile = s.getStrings("holdWhile");
    for (const eng::Settings& g : s.list("gestures")) {
        Gesture out;
        if (g.has("drag")) {
            out.kind = Kind::drag;
            out.item = g.getString("drag", "");
            out.to = vec2(g.getFloats("to"));
        } else if (g.has("stir")) {
            out.kind = Kind::stir;
            out.item = g.getString("stir", "");
            out.to = vec2(g.getFloats("at"));
            out.radius = g.getFloat("radius", out.radius);
        } else if (g.has("tap")) {
            out.item = g.getString("tap", "");
        } else {
            g.fail("drag", "a gesture names its item with \"drag\", \"stir\" or \"tap\"");
        }
        out.grab = vec2(g.getFloats("grab"));
        // An empty game or field name means isLive skips that condition; if both are named, both
        // must match.
        eng::Settings when = g.child("when");
        out.whenGame = when.getString("game", "");
        out.whenField = when.getString("field", "");
        out.whenIs = when.getString("is", "");
        gestures.push_back(std::move(out));
    }
}

const eng::FieldTable& IdleHint::fields() const {
    static const eng::FieldTable t{eng::field<&IdleHint::showing>("showing"), eng::field<&IdleHint::live>("live")};
    return t;
}

void IdleHint::start() { hide(); }

// "*": the ingredient whose turn it is, known by the row its drag handler carries.
eng::Object* IdleHint::itemOf(const Gesture& g) const {
    if (g.item != "*") return find(g.item);
    for (eng::Object* o : engine().allObjects())
        if (auto* d = o->get<Drag>(); d && d->orders().ingredient && o->activeInHierarchy()) return o;
    return nullptr;
}

eng::Vec2 IdleHint::targetOf(const Gesture& g, const eng::Object& item) const {
    if (g.item != "*") return g.to;
    // The item must carry a Drag. itemOf returns only such items for "*", and place checks again
    // before calling.
    const DragZone z = item.get<Drag>()->orders().bowl;
    return {(z.xMin + z.xMax) / 2, (z.yMin + z.yMax) / 2};
}

bool IdleHint::isLive(const Gesture& g) const {
    eng::Object* item = itemOf(g);
    if (!item) return false;
    if (!g.whenGame.empty()) {
        auto& state = engine().gameState();
        if (!state.get || state.get(g.whenGame).value_or("") != g.whenIs) return false;
    }
    if (!g.whenField.empty() && fieldOf(*item, g.whenField) != g.whenIs) return false;
    // A drop that removes the handler therefore ends its gesture, and findLive moves on to the
    // next one that is live.
    if (g.kind != Kind::tap) return item->get<Drag>() != nullptr;
    auto* button = item->get<SceneButton>();
    const eng::Vec2 view = engine().camera().visibleSize();
    const eng::Vec3 p = item->position();
    // Measured from the world origin: with a view 10 wide, x must lie strictly between -5 and 5.
    const bool onScreen = std::abs(p.x) < view.x / 2 && std::abs(p.y) < view.y / 2;
    return onScreen && shown(*item) && (!button || button->enabled());
}

int IdleHint::findLive() const {
    // List order is priority: an earlier gesture that becomes live again takes over from a later
    // one.
    for (std::size_t i = 0; i < gestures.size(); ++i)
        if (isLive(gestures[i])) return int(i);
    return -1;
}

void IdleHint::hide() {
    showing = false;
    shownFor_ = 0;
    object().setLocalScale({0, 0, 0});
}

// Where the hand is at time t of the cycle: it fades in on the item, shows the gesture, and rests at its end.
void IdleHint::place(double t) {
    // Needs live to be a valid index; update returns before this call when it is -1.
    const Gesture& g = gestures[std::size_t(live)];
    eng::Object* item = itemOf(g);
    if (!item) return;
    const eng::Vec2 to = g.kind == Kind::drag && item->get<Drag>() ? targetOf(g, *item) : g.to;
    const eng::Vec3 pivot = item->position();
    const eng::Vec2 from{pivot.x + g.grab.x, pivot.y + g.grab.y};
    const float k = float(std::clamp((t - 0.3) / 1.2, 0.0, 1.0));  // 0.3 s still, 1.2 s moving, the rest resting
    // Eases both ends of the move: t 0.6 gives k 0.25 and e about 0.16, while t 0.9 gives 0.5 for
    // both.
    const float e = k * k * (3 - 2 * k);
    eng::Vec2 at{from.x, from.y};
    float press = 1;  // the hand shrinks a little as the finger "presses"
    switch (g.kind) {
    case Kind::drag:
        at = {from.x + (to.x + g.grab.x - from.x) * e, from.y + (to.y + g.grab.y - from.y) * e};
        press = 0.9f;
        break;
    case Kind::stir: {
        // Carry the tool to the circle that mixes, then go round it.
        const eng::Vec2 centre{to.x + g.grab.x, to.y + g.grab.y};
        const eng::Vec2 start{centre.x + g.radius, centre.y};
        // The angle is 0 at t 0.6, exactly where the approach ends, so the hand joins the circle
        // without a jump, and it completes one turn at t 2. The 0.6 on the sine flattens the
        // circle.
        const float a = 2 * kPi * float(std::max(0.0, t - 0.6) / (kCycle - 0.6));
        const eng::Vec2 round{centre.x + g.radius * std::cos(a), centre.y + g.radius * 0.6f * std::sin(a)};
        const float m = float(std::clamp(t / 0.6, 0.0, 1.0));
        at = t < 0.6 ? eng::Vec2{from.x + (start.x - from.x) * m, from.y + (start.y - from.y) * m} : round;
        press = 0.9f;
        break;
    }
    case Kind::tap:
        // Two taps per cycle: full size for half a second, then 0.85 for half a second.
        press = (std::fmod(t, 1.0) < 0.5) ? 1.0f : 0.85f;
        break;
    }
    object().setPosition({at.x, at.y, object().position().z});
    const float sc = size * press;
    object().setLocalScale({sc, sc, 1});
    // Uses shownFor_ rather than t, so the fade happens once per appearance and not on each
    // repeat; 0.1 s gives alpha 0.4.
    if (auto* sprite = object().sprite()) sprite->color.a = float(std::min(1.0, shownFor_ / kFadeIn));
}

// The hint's own source, so a session can hear it (expect playing Hint true).
void IdleHint::say(float volume) {
    if (auto* audio = object().audio()) {
        audio->clip = notYet;
        audio->volume = volume;
        audio->play();
    }
}

void IdleHint::answerPress(eng::Vec2 screen) {
    const eng::Vec3 w = engine().camera().screenToWorld(screen);
    eng::Object* hit = engine().pick(w.xy());
    // An item that can be dragged now, or was the last one that could, gets no "not yet".
    if (hit && !items.empty() && hit->tag == items && !hit->get<Drag>() && hit != lastItem_.get()) {
        if (!eng::hasTween(hit, eng::TweenKind::shake))
            eng::shakeRotation(hit, {0, 0, 10}, {.time = 0.5, .ease = eng::Ease::easeOutQuad});
        say(0.7f);
        return;
    }
    // Nothing in front that reacts: perhaps a thing that only looks tappable.
    if ((!hit || hit->behaviours().empty()) && answers(w.xy())) say(0.5f);
}

bool IdleHint::answers(eng::Vec2 p) const {
    for (const std::string& name : answerItems) {
        eng::Object* o = find(name);
        if (!o) continue;
        // A collider, when there is one, decides alone; the sprite's bounds are the fallback.
        if (o->collider() ? engine().colliderContains(*o, p) : spriteContains(*o, p)) return true;
    }
    return false;
}

void IdleHint::update() {
    const int now = findLive();
    if (now != live) {  // progress (or a new step came in): the wait starts over
        live = now;
        idle_ = 0;
        if (showing) hide();
    }
    // Updated before the touches are answered, so a press on the current item is judged correctly.
    // It keeps its value while a tap or nothing is live.
    if (live >= 0 && gestures[std::size_t(live)].kind != Kind::tap) lastItem_ = itemOf(gestures[std::size_t(live)]);

    auto& in = engine().input();
    for (const eng::Touch& t : in.touches())
        if (t.began) answerPress(t.screen);
    if (!in.touches().empty()) {  // a finger is on the screen: out of the way at once
        idle_ = 0;
        if (showing) hide();
        return;
    }
    // The change to -1 has already hidden the hand and reset the wait.
    if (live < 0) return;
    for (const std::string& name : holdWhile)  // a card over the scene (the pause panel): no hints under it
        if (auto* o = find(name); o && shown(*o)) {
            idle_ = 0;
            if (showing) hide();
            return;
        }
    idle_ += engine().deltaTime();
    if (idle_ < after) return;
    showing = true;
    shownFor_ += engine().deltaTime();
    // shownFor_ keeps growing across cycles: 5.5 s is 1.5 s into the third showing.
    place(std::fmod(shownFor_, kCycle));
}

}  // namespace behaviours
