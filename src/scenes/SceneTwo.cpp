#include "scenes/SceneTwo.h"

#include "behaviours/Drag.h"
#include "behaviours/SceneButton.h"
#include "platform/scene/kit.h"
#include "platform/scene/tween.h"
#include "shell/BackKey.h"
#include "state/GameManager.h"
#include "shell/Leaving.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(SceneTwo);

namespace {

using eng::Ease;
using eng::Loop;
using eng::TweenKind;

void setLocalPosition(const char* name, eng::Vec3 p) {
    if (auto* o = eng::find(name)) o->setLocalPosition(p);
}
void setLocalScale(const char* name, eng::Vec3 s) {
    if (auto* o = eng::find(name)) o->setLocalScale(s);
}
// A colour of white with the alpha moved by delta (not clamped; drawing clamps).
void shiftAlpha(eng::Object* o, float delta) {
    if (o && o->sprite()) o->sprite()->color = eng::Color{1, 1, 1, o->sprite()->color.a + delta};
}

void giveDrag(eng::Behaviour& controller, const char* name) {
    auto* o = controller.find(name);
    // One handler is enough; a second would run every rule twice.
    if (o && !o->get<behaviours::Drag>()) behaviours::Drag::attach(o, {.controller = &controller.object()});
}

behaviours::SceneButton* openButton() {
    auto* o = eng::find("open_btn");
    return o ? o->get<behaviours::SceneButton>() : nullptr;
}

// An endless there-and-back move of a pointing hint.
void pointTo(const char* name, float x, float y) {
    eng::moveTo(eng::find(name), {.x = x, .y = y}, {.time = 1, .ease = Ease::linear, .loop = Loop::pingPong});
}
void pulse(const char* name, float s) {
    eng::scaleTo(eng::find(name), {.x = s, .y = s, .z = 0},
                 {.time = 0.5, .ease = Ease::linear, .loop = Loop::pingPong});
}
// The pulse ends with the button back at its own size: a button that no longer answers must not look as if
// it still calls for a press, nor stay blown up.
void stopPulse(const char* name) {
    auto* o = eng::find(name);
    eng::stopTweens(o, TweenKind::scale);
    eng::scaleTo(o, {.x = 1, .y = 1, .z = 1}, {.time = 0.15, .ease = Ease::easeOutQuad});
}

}  // namespace

const eng::MessageTable& SceneTwo::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneTwo::Rotate_Bowl>("Rotate_Bowl"),
        eng::method<&SceneTwo::Move_Bowl>("Move_Bowl"),
        eng::method<&SceneTwo::Moving_Mold>("Moving_Mold"),
        eng::method<&SceneTwo::Oven_Open>("Oven_Open"),
        eng::method<&SceneTwo::Move_Back>("Move_Back"),
        eng::method<&SceneTwo::Move_BackOven>("Move_BackOven"),
        eng::method<&SceneTwo::Baking_Start>("Baking_Start"),
        eng::method<&SceneTwo::Open_oven1>("Open_oven1"),
        eng::method<&SceneTwo::Move_Back1>("Move_Back1"),
        eng::method<&SceneTwo::Move_BackOven1>("Move_BackOven1"),
        eng::method<&SceneTwo::Next_Btn>("Next_Btn"),
    };
    return t;
}

void SceneTwo::start() {
    giveDrag(*this, "Bowl");
    pointTo("indicator", 2.534f, 1.3776f);
    setLocalPosition("indicator2", {-1.53665f, 1.1827f, 0});
    // Every visit starts with the mold going into the oven, also after coming back from Scene Three.
    state::GameManager::of(engine()).CheckIn = false;
}

void SceneTwo::update() { shell::backKeyStepBack(engine()); }

// ---- the bowl pours ------------------------------------------------------------------------------------------

void SceneTwo::Rotate_Bowl() {
    eng::rotateTo(find("Bowl"), -30,
                  {.time = 0.2, .ease = Ease::easeOutBack, .onComplete = "Move_Bowl", .onCompleteTarget = &object()});
}

eng::Sequence SceneTwo::Move_Bowl() {
    co_await eng::seconds(0.5);
    kit::burst(find("mixing_P"));
    kit::play(find("cream_S"));
    eng::scaleTo(find("mixing"), {.x = 0, .y = 0, .z = 0}, {.time = 2, .delay = 0.2, .ease = Ease::linear});
    co_await eng::seconds(0.3);
    eng::scaleTo(find("B_mixing"), {.x = 1, .y = 1, .z = 0}, {.time = 2, .delay = 0.2, .ease = Ease::linear});
    co_await eng::seconds(1);
    kit::halt(find("mixing_P"));
    kit::stop(find("cream_S"));
    co_await eng::seconds(1);
    eng::rotateTo(find("Bowl"), 0, {.time = 0.3, .ease = Ease::linear});
    co_await eng::seconds(0.2);
    kit::burst(find("Particle_Star"));
    kit::play(find("Particle_Sound"));
    // The straightening is 0.1 s short of its end: the bowl vanishes while it turns.
    engine().destroy("Bowl");
    Moving_Mold();
}

eng::Sequence SceneTwo::Moving_Mold() {
    eng::moveTo(find("mold"), {.x = -2.22f, .y = -0.772f}, {.time = 1, .delay = 0.5, .ease = Ease::easeInBack});
    co_await eng::seconds(0.5);
    eng::moveTo(find("oven"), {.x = 2.1984f, .y = -0.609f}, {.time = 1, .delay = 0.5, .ease = Ease::easeInBack});
    pulse("open_btn", 1.3f);
}

// ---- into the oven -------------------------------------------------------------------------------------------

eng::Sequence SceneTwo::Oven_Open() {
    kit::play(find("Click_S"));
    co_await eng::seconds(0.5);
    stopPulse("open_btn");
    kit::play(find("oven_open"));
    kit::frame(find("oven"), "oven-zoom");
    setLocalPosition("oven", {1.0667f, 0.0507f, 0});
    setLocalScale("oven", {0.74f, 0.7f, 0});
    kit::order(find("oven"), 15);
    kit::order(find("mold"), 16);
    kit::order(find("B_mixing"), 17);
    setLocalPosition("mold", {-3.759f, -0.9143f, 0});
    eng::log("mold_position");
    setLocalScale("mold", {0.5f, 0.5f, 0});
    eng::log("mold_scale");
    giveDrag(*this, "mold");
    setLocalScale("indicator1", {0.8f, 0.8f, 0});
    pointTo("indicator1", 1.1916f, 0.8796f);
    if (auto* b = openButton()) b->ActionUp = "Open_oven1";  // stays enabled
}

void SceneTwo::Move_Back() {
    // From the moment the mold is in until it has baked, the door stays shut: no half-baked cake comes out.
    if (auto* b = openButton()) b->setEnabled(false);
    Move_BackOven();
}

eng::Sequence SceneTwo::Move_BackOven() {
    co_await eng::seconds(1);
    kit::frame(find("oven"), "oven");
    kit::order(find("oven"), 5);
    kit::order(find("mold"), 8);
    kit::order(find("B_mixing"), 9);
    // Small, behind the shut door's window.
    setLocalScale("mold", {0.3f, 0.3f, 0});
    setLocalPosition("mold", {0.7194f, -0.083f, 0});
    co_await eng::seconds(0.5);
    // 360 turns at 50 degrees a second: in effect the knob turns until the baking stops it.
    eng::rotateBy(find("handle"), -360, {.ease = Ease::linear, .speed = 50});
    Baking_Start();
}

eng::Sequence SceneTwo::Baking_Start() {
    kit::burst(find("Oven_particle"));
    kit::play(find("Timer_S"));
    // One small step per round of at least 0.01 s: 201 rounds from alpha 0 (in single precision), so the
    // baking takes longer when frames are slow.
    for (;;) {
        auto* cake = find("After_bake");
        if (!cake || !cake->sprite() || cake->sprite()->color.a >= 1) break;
        co_await eng::seconds(0.01);
        shiftAlpha(find("B_mixing"), -0.005f);
        shiftAlpha(find("After_bake"), 0.005f);
    }
    eng::stopTweens(find("handle"), TweenKind::rotateBy);  // the knob stays where it is
    kit::halt(find("Oven_particle"));
    pulse("open_btn", 1.4f);
    kit::stop(find("Timer_S"));
    if (auto* b = openButton()) b->setEnabled(true);
}

// ---- out of the oven -----------------------------------------------------------------------------------------

eng::Sequence SceneTwo::Open_oven1() {
    kit::play(find("Click_S"));
    co_await eng::seconds(0.5);
    setLocalScale("indicator2", {0.8f, 0.8f, 0});
    kit::play(find("oven_open"));
    pointTo("indicator2", -3.986f, -0.7971f);
    kit::frame(find("oven"), "oven-zoom");
    kit::order(find("oven"), 15);
    kit::order(find("mold"), 16);
    kit::order(find("After_bake"), 17);
    setLocalPosition("oven", {1.0159f, 0.3f, 0});
    eng::log("oven_position");
    setLocalScale("mold", {0.85f, 0.7f, 0});
    eng::log("mold_scale");
    giveDrag(*this, "mold");
    eng::moveTo(find("mold"), {.x = 1.0159f, .y = 0.6603f}, {.time = 0.5, .ease = Ease::easeInOutBounce});
    if (auto* b = openButton()) b->setEnabled(false);
    stopPulse("open_btn");
}

void SceneTwo::Move_Back1() { Move_BackOven1(); }

eng::Sequence SceneTwo::Move_BackOven1() {
    co_await eng::seconds(1);
    setLocalScale("mold", {0.7f, 0.7f, 0});
    setLocalPosition("mold", {-2.8856f, -1.098f, 0});
    kit::frame(find("oven"), "oven");
    kit::order(find("oven"), 5);
    kit::play(find("welldone_S"));
    kit::burst(find("Particle_Star3"));
    kit::burst(find("Particle_Star4"));
    setLocalScale("Next_Btn", {1, 1, 0});
    stopPulse("open_btn");
}

eng::Sequence SceneTwo::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 4); }

}  // namespace scenes
