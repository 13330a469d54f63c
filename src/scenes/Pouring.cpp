#include "scenes/Pouring.h"

#include <string>

#include "behaviours/Drag.h"

namespace pouring {
namespace {

using A = Action;
using eng::Ease;

// Shorthands so that the tables below read like the steps of the game.
A particles(std::string_view n) { return {.kind = A::playParticles, .name = n}; }
A particlesOff(std::string_view n) { return {.kind = A::stopParticles, .name = n}; }
A sound(std::string_view n) { return {.kind = A::playSound, .name = n}; }
A soundOff(std::string_view n) { return {.kind = A::stopSound, .name = n}; }
A clip() { return {.kind = A::playClip}; }
A clipOff() { return {.kind = A::stopClip}; }
A frame(std::string_view f) { return {.kind = A::showFrame, .frame = f}; }
A order(std::string_view layer) { return {.kind = A::layerOrder, .name = layer}; }
A grow(std::string_view layer, float z, double time) { return {.kind = A::growLayer, .name = layer, .z = z, .time = time}; }
A shaker(float x, float y) { return {.kind = A::shaker, .x = x, .y = y}; }
A upright() { return {.kind = A::upright}; }
A sparkle() { return {.kind = A::sparkle}; }
A adopt(std::string_view n) { return {.kind = A::adoptByBowl, .name = n}; }
A slide(std::string_view n, float x, float y, Ease e) { return {.kind = A::slideLocal, .name = n, .x = x, .y = y, .ease = e}; }
A countUp() { return {.kind = A::raiseCount}; }
A orderUp() { return {.kind = A::raiseOrder}; }
A creamIn() { return {.kind = A::setCreamIn}; }
A destroy() { return {.kind = A::destroyItem}; }
A wobble(std::string_view next, float degrees) { return {.kind = A::wobbleNext, .name = next, .z = degrees}; }

// Steps are lettered A to F in the order they run; "nothing" cells are empty steps that still wait.
Family makeSceneOne() {
    Family f{.sparkleSound = "Particle_S", .sparkleParticles = "Particle1", .members = {}};
    f.members = {
        {"Water_Bottle", "Rotate_Water_Bottle", "Move_Water_Bottle", -90, {},
         {{{}, 0.5},
          {{clip(), sound("milk_S")}, 0.5},
          {{order("B_Water"), grow("B_Water", 1, 2)}, 1},
          {{}, 1},
          {{clipOff(), soundOff("milk_S"), frame("water-bottle-after"), upright(), sparkle()}, 1},
          {{countUp(), orderUp(), destroy(), wobble("milk_Bottle", 3)}}}},
        {"milk_Bottle", "Rotate_milk_Bottle", "Move_milk_Bottle", -90, "milk_Cap",
         {{{}, 0.5},
          {{particles("milk_P"), sound("milk_S"), order("B_milk")}, 0.3},
          {{grow("B_milk", 0, 2)}, 1},
          {{particlesOff("milk_P"), soundOff("milk_S")}, 1},
          {{sparkle(), upright()}, 0.2},
          {{countUp(), orderUp(), destroy(), wobble("Vanilla", 5)}}}},
        {"Vanilla", "Rotate_Vanilla", "Move_Vanilla", 60, {},
         {{{}, 0.5},
          {{particles("Vanilla_P"), sound("milk_S")}, 0.3},
          {{order("B_Vanilla"), grow("B_Vanilla", 0, 2)}, 1},
          {{particlesOff("Vanilla_P"), soundOff("milk_S")}, 1},
          {{upright(), sparkle()}, 0.2},
          {{countUp(), orderUp(), destroy(), wobble("Flour", 5)}}}},
        {"Flour", "Rotate_Flour", "Move_Flour", 50, {},
         {{{}, 0.5},
          {{particles("Flour_P"), sound("Flour_S")}, 0.3},
          {{order("B_flour"), grow("B_flour", 0, 2)}, 1},
          {{particlesOff("Flour_P"), soundOff("Flour_S")}, 1},
          {{upright(), sparkle()}, 0.2},
          {{countUp(), orderUp(), destroy(), wobble("cream_B", 4)}}}},
        {"cream_B", "Rotate_Cream", "Move_Cream", 50, {},
         {{{}, 0.5},
          {{particles("cream_P"), clip(), grow("B_cream", 0, 1.5), sound("Flour_S")}, 0.5},
          {{order("B_cream")}, 1},
          {{particlesOff("cream_P"), clipOff(), soundOff("Flour_S")}, 1},
          {{upright(), sparkle()}, 0.2},
          {{countUp(), orderUp(), destroy(), wobble("plate", 3)}}}},
        {"plate", "Rotate_plate", "Move_Butter", 20, {},
         {{{}, 0.5},
          {{adopt("butter3"), adopt("butter2"), slide("butter3", -0.53f, 0.07f, Ease::linear)}, 1},
          {{slide("butter2", -0.4819f, 0.3235f, Ease::linear)}, 0.5},
          {{}, 0.5},
          {{upright(), order("butter3"), order("butter2"), sparkle()}, 0.2},
          {{countUp(), orderUp(), destroy(), wobble("Egg2", 5)}}}},
        {"Baking_pow", "Rotate_Baking_pow", "Move_Baking_pow", 180, {},
         {{{}, 0.5},
          {{shaker(-0.788f, 1.75f), particles("Baking_P"), sound("salt_S"), order("B_baking")}, 0.3},
          {{grow("B_baking", 0, 2)}, 1},
          {{soundOff("salt_S")}, 1},
          {{particlesOff("Baking_P")}, 0.5},  // the tin is never turned upright
          {{countUp(), orderUp(), destroy(), sparkle(), wobble("sugar", 6)}}}},
        {"sugar", "Rotate_sugar", "Move_sugar", 180, {},
         {{{}, 0.5},
          {{shaker(-0.742f, 1.41f), particles("sugar_P"), sound("salt_S")}, 0.3},
          {{}, 1},
          {{particlesOff("sugar_P"), soundOff("salt_S")}, 1},
          {{upright()}, 0.2},
          {{countUp(), destroy(), sparkle(), wobble("salt", 8)}}}},
        {"salt", "Rotate_salt", "Move_salt", 180, {},
         {{{}, 0.5},
          {{shaker(-0.742f, 1.41f), particles("salt_P"), sound("salt_S")}, 0.3},
          {{}, 1},
          {{particlesOff("salt_P"), soundOff("salt_S")}, 1},
          {{upright()}, 0.2},
          {{sparkle(), countUp(), destroy()}}}},
    };
    return f;
}

Family makeSceneThree() {
    Family f{.sparkleSound = "Particle_Sound", .sparkleParticles = "Particle1", .members = {}};
    f.members = {
        {"Water_Bottle", "Rotate_Water_Bottle", "Move_Water_Bottle", -90, {},
         {{{}, 0.5},
          {{clip(), sound("milk_S")}, 0.5},
          {{grow("B_Water", 1, 2)}, 1},
          {{}, 1},
          {{clipOff(), soundOff("milk_S"), frame("water-bottle-after"), upright()}, 1},
          {{countUp(), destroy(), sparkle(), wobble("milk_Bottle", 5)}}}},
        {"milk_Bottle", "Rotate_milk_Bottle", "Move_milk_Bottle", -90, "milk_Cap",
         {{{}, 0.5},
          {{particles("milk_P"), sound("milk_S")}, 0.3},
          {{grow("B_milk", 0, 2)}, 1},
          {{particlesOff("milk_P"), soundOff("milk_S")}, 1},
          {{upright()}, 0.2},
          {{countUp(), destroy(), sparkle(), wobble("Vanilla", 5)}}}},
        {"Vanilla", "Rotate_Vanilla", "Move_Vanilla", 60, {},
         {{{}, 0.5},
          {{particles("Vanilla_P"), clip(), sound("milk_S")}, 0.3},
          {{grow("B_Vanilla", 0, 2)}, 1},
          {{particlesOff("Vanilla_P"), soundOff("milk_S")}, 1},  // its animation keeps running
          {{upright()}, 0.2},
          {{countUp(), destroy(), sparkle(), wobble("cream_B", 5)}}}},
        {"cream_B", "Rotate_Cream", "Move_Cream", 50, {},
         {{{}, 0.5},
          {{particles("cream_P"), clip(), sound("Flour_S")}, 0.5},
          {{grow("B_cream", 0, 1.5)}, 1},
          {{particlesOff("cream_P"), clipOff(), soundOff("Flour_S")}, 1},
          {{upright()}, 0.2},
          {{countUp(), destroy(), sparkle(), creamIn(), wobble("plate", 5)}}}},
        {"plate", "Rotate_plate", "Move_Butter", 20, {},
         {{{}, 0.5},
          {{adopt("butter3"), adopt("butter2"), slide("butter3", -0.53f, 0.07f, Ease::easeOutBounce)}, 1},
          {{slide("butter2", -0.27f, 0.24f, Ease::easeOutBounce)}, 1},
          {{upright()}, 0.2},
          {{countUp(), destroy(), sparkle(), wobble("salt", 8)}}}},
        {"salt", "Rotate_salt", "Move_salt", 180, {},
         {{{}, 0.5},
          {{shaker(-1.1336f, 1.1f), particles("salt_P"), sound("salt_S")}, 0.3},
          {{}, 1},
          {{particlesOff("salt_P"), soundOff("salt_S")}, 1},
          {{upright()}, 0.2},
          {{countUp(), destroy(), sparkle(), wobble("sugar", 8)}}}},
        {"sugar", "Rotate_sugar", "Move_sugar", 180, {},
         {{{}, 0.5},
          {{shaker(-1.1336f, 1.1f), particles("sugar_P"), sound("salt_S")}, 0.3},
          {{}, 1},
          {{particlesOff("sugar_P"), soundOff("salt_S")}, 1},
          {{upright()}, 0.2},
          {{countUp(), destroy(), sparkle()}}}},
    };
    return f;
}

eng::Object* named(std::string_view name) { return eng::Engine::current().find(name); }

eng::Sequence runSteps(eng::Behaviour& controller, const Family* family, const Member* m, Counters c) {
    for (const Step& step : m->steps) {
        for (const Action& a : step.actions) run(controller, *family, *m, a, c);
        if (step.wait > 0) co_await eng::seconds(step.wait);
    }
}

}  // namespace

const Family& sceneOne() {
    static const Family f = makeSceneOne();
    return f;
}
const Family& sceneThree() {
    static const Family f = makeSceneThree();
    return f;
}

double Member::totalWait() const {
    double t = 0;
    for (const auto& s : steps) t += s.wait;
    return t;
}

const Member* Family::byItem(std::string_view item) const {
    for (const auto& m : members)
        if (m.item == item) return &m;
    return nullptr;
}

void tilt(eng::Behaviour& controller, const Family& family, std::string_view item) {
    const Member* m = family.byItem(item);
    if (!m) {
        eng::Log::error("pouring: no member for \"" + std::string(item) + "\"");
        return;
    }
    auto& e = controller.engine();
    if (!m->removeFirst.empty()) e.destroy(m->removeFirst);
    if (auto* o = named(m->item))
        eng::rotateTo(o, m->tiltZ,
                      tweenargs::notify(tweenargs::opts(kTiltTime, eng::Ease::easeOutBack), std::string(m->sequence),
                                        &controller.object()));
}

eng::Sequence pour(eng::Behaviour& controller, const Family& family, std::string_view item, Counters counters) {
    const Member* m = family.byItem(item);
    if (!m) {
        eng::Log::error("pouring: no member for \"" + std::string(item) + "\"");
        return {};
    }
    return runSteps(controller, &family, m, counters);
}

void run(eng::Behaviour& controller, const Family& family, const Member& m, const Action& a, const Counters& c) {
    auto& e = controller.engine();
    eng::Object* o = named(a.name.empty() ? m.item : a.name);
    switch (a.kind) {
        case A::playParticles:
            if (o && o->particles()) o->particles()->play();
            break;
        case A::stopParticles:
            if (o && o->particles()) o->particles()->stop();
            break;
        case A::playSound:
            if (o && o->audio()) o->audio()->play();
            break;
        case A::stopSound:
            if (o && o->audio()) o->audio()->stop();
            break;
        case A::playClip:
            if (o && o->animator()) o->animator()->play();
            break;
        case A::stopClip:
            if (o && o->animator()) o->animator()->stop();
            break;
        case A::showFrame:
            if (o && o->sprite()) o->sprite()->setFrame(std::string(a.frame));
            break;
        case A::layerOrder:
            if (o && o->sprite() && c.sortingOrder) o->sprite()->order = *c.sortingOrder;
            break;
        case A::growLayer:
            if (o) eng::scaleTo(o, tweenargs::xyz(1, 1, a.z),
                                   tweenargs::opts(a.time, eng::Ease::linear, kGrowDelay));
            break;
        case A::shaker:
            if (o) eng::moveTo(o, tweenargs::xy(a.x, a.y),
                               tweenargs::opts(kShakerTime, eng::Ease::easeInOutBounce, 0, eng::Loop::loop));
            break;
        case A::upright:
            if (o) eng::rotateTo(o, 0, tweenargs::opts(kUprightTime, eng::Ease::linear));
            break;
        case A::sparkle:
            if (auto* s = named(family.sparkleSound); s && s->audio()) s->audio()->play();
            if (auto* p = named(family.sparkleParticles); p && p->particles()) p->particles()->play();
            break;
        case A::adoptByBowl:
            if (auto* bowl = named("Bowl"); o && bowl) o->setParent(bowl, true);
            break;
        case A::slideLocal:
            if (o) eng::moveTo(o, tweenargs::xy(a.x, a.y), tweenargs::local(tweenargs::opts(0.5, a.ease)));
            break;
        case A::raiseCount:
            if (c.count) ++*c.count;
            break;
        case A::raiseOrder:
            if (c.sortingOrder) ++*c.sortingOrder;
            break;
        case A::setCreamIn:
            if (c.creamIn) *c.creamIn = true;
            break;
        case A::destroyItem:
            if (o) e.destroy(o);
            break;
        case A::wobbleNext:
            if (o) {
                o->add<Drag>();
                Drag::wobble(o, a.z);
            }
            break;
    }
}

}  // namespace pouring
