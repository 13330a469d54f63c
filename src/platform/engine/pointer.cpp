// Pointer input and picking: presses offered to the overlays first, each finger's press, drag and release
// delivered to the object it went down on (frame phase 3), and the colliders under a point.
#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace eng {

void Engine::pointerDown(Vec2 px, bool touch, int finger) {
    ++presses_[touch ? 1 : 0];
    // Any press is somebody there, an overlay's too; the press still goes where it would have gone.
    wake();
    if (std::find(fingersDown_.begin(), fingersDown_.end(), finger) == fingersDown_.end()) fingersDown_.push_back(finger);
    bool taken = false;
    auto ovs = overlays_;
    for (auto it = ovs.rbegin(); it != ovs.rend() && !taken; ++it) taken = (*it)->press(px);
    if (taken || gameBlocked()) {
        if (std::find(swallowed_.begin(), swallowed_.end(), finger) == swallowed_.end()) swallowed_.push_back(finger);
        return;
    }
    input_.pointerDown(px, touch, finger);
}

void Engine::pointerMove(Vec2 px, int finger) {
    // A mouse passing over a resting game changes nothing until a press, which brings its own point; kept, the
    // moves would pile up for as long as it rests.
    if (resting_) return;
    if (std::find(swallowed_.begin(), swallowed_.end(), finger) != swallowed_.end()) return;
    input_.pointerMove(px, finger);
}

void Engine::pointerUp(int finger) {
    std::erase(fingersDown_, finger);
    auto it = std::find(swallowed_.begin(), swallowed_.end(), finger);
    if (it != swallowed_.end()) {
        swallowed_.erase(it);
        return;
    }
    input_.pointerUp(finger);
}

void Engine::dispatchPointer() {
    auto deliver = [this](Object* o, void (Behaviour::*fn)()) {
        std::size_t n = o->behaviours_.size();
        ObjectId id = o->id();
        for (std::size_t i = 0; i < n && i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            if (b->isActiveAndEnabled()) (b->*fn)();
            if (!get(id)) return;
        }
    };
    // Every touch is delivered on its own, with the pointer focused on it. An object already held by one finger
    // ignores a second one, so a second finger can neither steal nor end the first one's drag.
    auto held = [&](const Object& o) {
        for (auto& b : o.behaviours_)
            if (b->takesEveryFinger()) return false;
        return std::any_of(pressed_.begin(), pressed_.end(), [&](auto& f) { return f.second == o.id(); });
    };
    const std::vector<Touch> touches = input_.touches();
    for (const Touch& t : touches) {
        input_.setFocus(t.finger);
        auto it = std::find_if(pressed_.begin(), pressed_.end(), [&](auto& f) { return f.first == t.finger; });
        if (t.began) {
            Object* o = pick(camera_.screenToWorld(t.screen).xy());
            if (o && !held(*o)) {
                pressed_.push_back({t.finger, o->id()});
                deliver(o, &Behaviour::onPress);
            }
        } else if (it != pressed_.end() && !t.ended) {
            if (Object* o = get(it->second); o && !o->destroyed_) deliver(o, &Behaviour::onDrag);
        }
        if (t.ended && it != pressed_.end()) {
            ObjectId id = it->second;
            pressed_.erase(it);
            if (Object* o = get(id); o && !o->destroyed_) deliver(o, &Behaviour::onRelease);
        }
    }
    input_.setFocus(std::nullopt);
}

bool Engine::colliderContains(const Object& o, Vec2 p) const {
    const BoxCollider* c = o.collider();
    if (!c || !c->enabled) return false;
    // An object scaled to nothing (a button hidden at zero scale) covers no point.
    Vec3 ws = o.worldScale();
    if (ws.x == 0 || ws.y == 0) return false;
    Vec3 l = o.worldToLocal({p.x, p.y, 0});
    return std::fabs(l.x - c->center.x) <= c->size.x / 2 && std::fabs(l.y - c->center.y) <= c->size.y / 2;
}

std::vector<Engine::Hit> Engine::raycast(Vec2 p) const {
    std::vector<Hit> hits;
    if (!Camera::inDesignArea(p)) return hits;  // off stage: nothing to touch
    for (auto id : order_) {
        Object* o = get(id);
        if (!o || o->destroyed_ || !o->collider_ || !o->activeInHierarchy()) continue;
        if (colliderContains(*o, p)) hits.push_back({o, o->position().z - Camera::kZ});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        int oa = a.object->sprite() ? a.object->sprite()->order : 0;
        int ob = b.object->sprite() ? b.object->sprite()->order : 0;
        if (oa != ob) return oa > ob;
        return a.object->serial() > b.object->serial();
    });
    return hits;
}

bool Engine::isHeld(const Object* o) const {
    return o && std::any_of(pressed_.begin(), pressed_.end(), [&](auto& f) { return f.second == o->id(); });
}

Object* Engine::pick(Vec2 p) const {
    auto hits = raycast(p);
    return hits.empty() ? nullptr : hits.front().object;
}

}  // namespace eng
