// Tweens: eased animations of an object's transform or sprite alpha, driven by the engine's update (game time).
//
// Requests by kind (move, scale, rotate to, rotate by, shake rotation):
//   eng::moveTo(bottle, {.x = -2.35f, .y = 0.64f}, {.time = 0.5, .ease = eng::Ease::easeInOutBounce});
// Unnamed axes keep their value. A new request of the same kind on an object replaces the running one when it
// starts to move (after its delay; the running one goes on meanwhile), unless every value of the request is equal
// to the running one's, in which case the new request is dropped; a repeat of the latest request is dropped at
// once. Of several requests, the one that starts last decides. A tween
// whose object is destroyed ends silently; its completion message is not sent. The completion message is sent
// (Object::send) to `onCompleteTarget` (default: the tweened object) when a non-looping tween ends.
//
// Fluent tweens (a second facility): eng::fadeAlpha(obj, 1, 2.0).setDelay(0.5).setEase(...).setLoopPingPong(-1)
// .setOnComplete([]{...}); default curve linear.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/behaviour.h"
#include "platform/base/core.h"

namespace eng {

class Object;
class World;

// The standard Penner set, each in/out/inOut, plus spring. Names as in scene data and tests.
enum class Ease {
    linear,
    easeInQuad, easeOutQuad, easeInOutQuad,
    easeInCubic, easeOutCubic, easeInOutCubic,
    easeInQuart, easeOutQuart, easeInOutQuart,
    easeInQuint, easeOutQuint, easeInOutQuint,
    easeInSine, easeOutSine, easeInOutSine,
    easeInExpo, easeOutExpo, easeInOutExpo,
    easeInCirc, easeOutCirc, easeInOutCirc,
    easeInBack, easeOutBack, easeInOutBack,
    easeInElastic, easeOutElastic, easeInOutElastic,
    easeInBounce, easeOutBounce, easeInOutBounce,
    spring,
};
// Value of the curve at t in [0, 1] (0 -> 0, 1 -> 1; back, elastic and spring overshoot in between).
float evaluate(Ease e, float t);
std::optional<Ease> easeFromName(std::string_view name);
std::string_view easeName(Ease e);

enum class Loop { none, loop, pingPong };
enum class TweenKind { move, scale, rotateTo, rotateBy, shake };

struct TweenOptions {
    double time = 1.0;       // seconds; for rotateBy, ignored when speed > 0
    double delay = 0.0;      // seconds before the tween starts (start values are read when it starts)
    Ease ease = Ease::easeOutExpo;
    Loop loop = Loop::none;  // loop: each cycle starts again from the start values; pingPong: there and back
    bool local = false;      // move: local position instead of world
    double speed = 0;        // rotateBy: degrees per second; the time follows from the amount
    std::string onComplete{};  // message sent when the tween ends (non-looping only)
    Object* onCompleteTarget = nullptr;  // default: the tweened object
};

struct Axes {
    // Braced defaults: designated initialisers that name only some axes stay free of missing-field warnings.
    std::optional<float> x{}, y{}, z{};
};

void moveTo(Object* o, Axes to, TweenOptions opt = {});
void scaleTo(Object* o, Axes to, TweenOptions opt = {});
void rotateTo(Object* o, float zDegrees, TweenOptions opt = {});
void rotateBy(Object* o, float zTurns, TweenOptions opt = {});  // whole turns; negative = clockwise
// Shakes the rotation about its value at the start by up to `amount` degrees (x, y ignored in 2D), easing
// out over `time`; with pingPong it wobbles for as long as it runs. Stopping it puts the rotation back.
void shakeRotation(Object* o, Vec3 amount, TweenOptions opt = {});
void stopTweens(Object* o, TweenKind kind);
void stopAllTweens(Object* o);
bool hasTween(Object* o, TweenKind kind);
int runningTweenCount(World& w);

// ---- fluent tweens ------------------------------------------------------------------------------------------

class FluentTween {
public:
    FluentTween() = default;
    FluentTween(World& w, std::uint64_t id) : world_(&w), id_(id) {}
    FluentTween& setDelay(double seconds);
    FluentTween& setEase(Ease e);
    FluentTween& setLoopCount(int count);     // -1: endless
    FluentTween& setLoopClamp();              // each loop restarts from the start value
    FluentTween& setLoopPingPong(int count = -1);  // there and back; count = number of there-and-back trips
    FluentTween& setOnComplete(std::function<void()> fn);
    std::uint64_t id() const { return id_; }

private:
    World* world_ = nullptr;
    std::uint64_t id_ = 0;
};

FluentTween fadeAlpha(Object* o, float to, double time);   // the sprite's colour alpha
FluentTween moveX(Object* o, float toWorldX, double time);
FluentTween scaleFluent(Object* o, Vec3 to, double time);
void cancelFluent(Object* o);

// Each engine's tweens. The engine advances them once a frame in the update phase and drops them all when it
// ends (clear()).
class TweenSystem {
public:
    TweenSystem();
    ~TweenSystem();
    void update(World& w);
    void clear();
    struct State;
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

}  // namespace eng
