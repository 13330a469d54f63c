// Drag and Drag1: one finger moves a scene object.
//
// Both keep the grab offset so the object does not jump under the finger, and raise ActionDownEvent,
// ActionMoveEvent and ActionUpEvent (no arguments) for whoever subscribes.
//
// Drag1 does only that. Drag is the game's handler: it also remembers where the object was picked up
// (GameManager::Position), and carries the making steps of Scenes One to Four, chosen by the object's tag and
// name:
//   - an ingredient carried into its scene's pouring zone is tweened to its pouring spot, the scene controller
//     ("Scene_1" / "Scene_3") is told to pour it, and the handler removes itself;
//   - the mixer or spoon held over the bowl fades the bowl's layers and drives the mixing (Scenes One, Three);
//   - Scene Two's bowl and mold drops, Scene Four's spoon taking cream and colouring the cake.
// On release an object whose drop has not happened goes back to where it was picked up and wobbles again.
//
// Zones are strict: a point on a bound is outside. The controllers attach Drag at run time (obj->add<Drag>());
// Drag1 is only attached in scene data.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

// A multicast event without arguments.
class DragEvent {
public:
    using Fn = std::function<void()>;
    int add(Fn fn) {
        subscribers_.emplace_back(++lastKey_, std::move(fn));
        return lastKey_;
    }
    void remove(int key) {
        std::erase_if(subscribers_, [key](const auto& s) { return s.first == key; });
    }
    bool empty() const { return subscribers_.empty(); }
    void raise() const {
        if (subscribers_.empty()) return;
        auto copy = subscribers_;  // a subscriber may unsubscribe while we call
        for (auto& s : copy) s.second();
    }

private:
    std::vector<std::pair<int, Fn>> subscribers_;
    int lastKey_ = 0;
};

// The part both handlers share: follow the finger with the grab offset and raise the events.
class DragFollow : public eng::Behaviour {
public:
    eng::Vec3 offset{};
    DragEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;

    void onPress() override { commonPress(); }
    void onDrag() override { commonMove(); }
    void onRelease() override { commonRelease(); }

protected:
    void commonPress();
    void commonMove();
    void commonRelease();
    eng::Vec3 fingerWorld() const;
};

class Drag1 : public DragFollow {
    DC_BEHAVIOUR(Drag1)
};

class Drag : public DragFollow {
    DC_BEHAVIOUR(Drag)
public:
    bool InColor = false;  // Scene Four: the spoon has taken cream

    void onPress() override;
    void onDrag() override;
    void onRelease() override;
    const eng::FieldTable& fields() const override;

    // The wobble that invites a child to pick an ingredient up (also used by the scene controllers).
    static void wobble(eng::Object* o, float degrees);

private:
    bool sceneOneRules(eng::Vec3 p);
    bool sceneTwoRules(eng::Vec3 p);
    bool sceneThreeRules(eng::Vec3 p);
    void sceneFourRules(eng::Vec3 p);
};

// Zone test used by every rule: strictly between the bounds.
struct DragZone {
    float xMin, xMax, yMin, yMax;
    bool contains(eng::Vec3 p) const { return p.x > xMin && p.x < xMax && p.y > yMin && p.y < yMax; }
};

namespace dragzones {
inline constexpr DragZone kScene1Pour{-2.09f, 0.43f, -0.83f, 1.38f};
inline constexpr DragZone kScene1Mixer{-0.8f, 0.8f, 0.6f, 1.7f};
inline constexpr DragZone kScene1Spoon{-2.09f, 0.43f, -0.83f, 1.17f};
inline constexpr DragZone kScene2Bowl{0.5f, 4.33f, -0.89f, 2.72f};
inline constexpr DragZone kScene2MoldBack{-4.9f, 0.5f, -2.68f, 0.91f};
inline constexpr DragZone kScene3Pour{-2.71f, 0.42f, -1.78f, 1.16f};
inline constexpr DragZone kScene3Mixer{-2.5f, 0.39f, -0.3f, 0.53f};
inline constexpr DragZone kScene4CreamBowl{-4.31f, -1.48f, -0.66f, 0.51f};
inline constexpr DragZone kScene4Cake{0.37f, 3.89f, -1.45f, 1.741f};
}  // namespace dragzones

// Tween arguments without designated initialisers (they trip -Wmissing-field-initializers on the engine's
// option structs).
namespace tweenargs {
inline eng::Axes xy(float x, float y) {
    eng::Axes a;
    a.x = x;
    a.y = y;
    return a;
}
inline eng::Axes xyz(float x, float y, float z) {
    eng::Axes a = xy(x, y);
    a.z = z;
    return a;
}
inline eng::TweenOptions opts(double time, eng::Ease ease, double delay = 0, eng::Loop loop = eng::Loop::none) {
    eng::TweenOptions o;
    o.time = time;
    o.ease = ease;
    o.delay = delay;
    o.loop = loop;
    return o;
}
inline eng::TweenOptions notify(eng::TweenOptions o, std::string message, eng::Object* target) {
    o.onComplete = std::move(message);
    o.onCompleteTarget = target;
    return o;
}
inline eng::TweenOptions local(eng::TweenOptions o) {
    o.local = true;
    return o;
}
}  // namespace tweenargs
