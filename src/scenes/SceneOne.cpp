#include "scenes/SceneOne.h"

#include <array>
#include <string_view>

#include "behaviours/Drag.h"
#include "platform/tween.h"
#include "scenes/Pouring.h"
#include "shell/BackKey.h"
#include "shell/Leaving.h"

DC_REGISTER_BEHAVIOUR(SceneOne);

using eng::Ease;
using tweenargs::opts;
using tweenargs::xy;

namespace {

// Where each ingredient lands on the table, in the order the requests are issued. They all last the tween
// default of 1 s, so the water bottle, last to leave at 3.1 s, lands at 4.1 s and makes the first one draggable.
struct Entry {
    std::string_view name;
    float x, y;
    double delay;
};
constexpr std::array kEntries{
    Entry{"Flour", 2.33f, 0.8361f, 0.5},         Entry{"plate", 1.388f, -0.7486f, 1.3},
    Entry{"cream_B", 3.5937f, -0.5809f, 1.6},    Entry{"Vanilla", 2.2637f, -1.0192f, 2.4},
    Entry{"salt", 3.758f, 0.6555f, 1.5},         Entry{"sugar", 4.3142f, 0.67185f, 2.0},
    Entry{"Egg1", -2.782f, 0.6838f, 0.7},        Entry{"Egg2", -3.0685f, 0.65205f, 1.0},
    Entry{"Baking_pow", -3.7537f, 0.89284f, 2.0}, Entry{"milk_Bottle", -3.52f, -0.5825f, 2.8},
    Entry{"Water_Bottle", -2.5571f, -0.7154f, 3.1},
};

constexpr int kAllIngredients = 11;
constexpr int kToolsArrived = 12;
constexpr int kFirstLayerOrder = 4;

void play(eng::Object* o) {
    if (o && o->audio()) o->audio()->play();
}
void stop(eng::Object* o) {
    if (o && o->audio()) o->audio()->stop();
}
void burst(eng::Object* o) {
    if (o && o->particles()) o->particles()->play();
}

}  // namespace

const eng::MessageTable& SceneOne::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneOne::AddDrag>("AddDrag"),
        eng::method<&SceneOne::Rotate_Water_Bottle>("Rotate_Water_Bottle"),
        eng::method<&SceneOne::Rotate_milk_Bottle>("Rotate_milk_Bottle"),
        eng::method<&SceneOne::Rotate_Vanilla>("Rotate_Vanilla"),
        eng::method<&SceneOne::Rotate_Flour>("Rotate_Flour"),
        eng::method<&SceneOne::Rotate_Cream>("Rotate_Cream"),
        eng::method<&SceneOne::Rotate_plate>("Rotate_plate"),
        eng::method<&SceneOne::Rotate_Baking_pow>("Rotate_Baking_pow"),
        eng::method<&SceneOne::Rotate_sugar>("Rotate_sugar"),
        eng::method<&SceneOne::Rotate_salt>("Rotate_salt"),
        eng::method<&SceneOne::Move_Water_Bottle>("Move_Water_Bottle"),
        eng::method<&SceneOne::Move_milk_Bottle>("Move_milk_Bottle"),
        eng::method<&SceneOne::Move_Vanilla>("Move_Vanilla"),
        eng::method<&SceneOne::Move_Flour>("Move_Flour"),
        eng::method<&SceneOne::Move_Cream>("Move_Cream"),
        eng::method<&SceneOne::Move_Butter>("Move_Butter"),
        eng::method<&SceneOne::Move_Baking_pow>("Move_Baking_pow"),
        eng::method<&SceneOne::Move_sugar>("Move_sugar"),
        eng::method<&SceneOne::Move_salt>("Move_salt"),
        eng::method<&SceneOne::EggAdding1>("EggAdding1"),
        eng::method<&SceneOne::EggAdding>("EggAdding"),
        eng::method<&SceneOne::WaitEgg1>("WaitEgg1"),
        eng::method<&SceneOne::WaitEgg>("WaitEgg"),
        eng::method<&SceneOne::Mixing>("Mixing"),
        eng::method<&SceneOne::Mixing1>("Mixing1"),
        eng::method<&SceneOne::MixingCmplt_Func>("MixingCmplt_Func"),
        eng::method<&SceneOne::MixingCmplt_Func1>("MixingCmplt_Func1"),
        eng::method<&SceneOne::Next_Btn>("Next_Btn"),
    };
    return t;
}

const eng::FieldTable& SceneOne::fields() const {
    static const eng::FieldTable t{eng::field<&SceneOne::count>("count"),
                                   eng::field<&SceneOne::sorting_order>("sorting_order")};
    return t;
}

// ---- set-up and the chain ----------------------------------------------------------------------------------

void SceneOne::start() {
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        const Entry& en = kEntries[i];
        // No time named: the tween default of 1 s.
        eng::TweenOptions opt = opts(eng::TweenOptions{}.time, Ease::easeInBack, en.delay);
        if (i + 1 == kEntries.size()) opt = tweenargs::notify(opt, "AddDrag", &object());
        if (auto* o = find(en.name)) eng::moveTo(o, xy(en.x, en.y), opt);
    }
    count = 0;
    sorting_order = kFirstLayerOrder;
}

void SceneOne::AddDrag() {
    if (auto* bottle = find("Water_Bottle")) {
        bottle->add<Drag>();
        Drag::wobble(bottle, 3);
    }
}

void SceneOne::update() {
    shell::backKeyStepBack(engine());
    if (count != kAllIngredients) return;

    auto* spoon = find("Spoon");
    auto* mixer = find("mixer");
    if (spoon) eng::rotateTo(spoon, 70);
    if (mixer) eng::moveTo(mixer, xy(-1.9666f, 1.82227f), opts(0.5, Ease::easeInBounce));
    if (spoon) eng::moveTo(spoon, xy(1.25f, 1.78f), opts(0.5, Ease::easeInBounce, 0.3));
    if (mixer) mixer->add<Drag>();
    if (spoon) spoon->add<Drag>();
    count = kToolsArrived;
}

// ---- pouring: the family's Scene One members ----------------------------------------------------------------

namespace {
const pouring::Family& family() { return pouring::sceneOne(); }
}  // namespace

void SceneOne::Rotate_Water_Bottle() { pouring::tilt(*this, family(), "Water_Bottle"); }
void SceneOne::Rotate_milk_Bottle() { pouring::tilt(*this, family(), "milk_Bottle"); }
void SceneOne::Rotate_Vanilla() { pouring::tilt(*this, family(), "Vanilla"); }
void SceneOne::Rotate_Flour() { pouring::tilt(*this, family(), "Flour"); }
void SceneOne::Rotate_Cream() { pouring::tilt(*this, family(), "cream_B"); }
void SceneOne::Rotate_plate() { pouring::tilt(*this, family(), "plate"); }
void SceneOne::Rotate_Baking_pow() { pouring::tilt(*this, family(), "Baking_pow"); }
void SceneOne::Rotate_sugar() { pouring::tilt(*this, family(), "sugar"); }
void SceneOne::Rotate_salt() { pouring::tilt(*this, family(), "salt"); }

#define SCENE_ONE_POUR(Method, Item)                                                                    \
    eng::Sequence SceneOne::Method() {                                                                  \
        return pouring::pour(*this, family(), Item, {.count = &count, .sortingOrder = &sorting_order}); \
    }
SCENE_ONE_POUR(Move_Water_Bottle, "Water_Bottle")
SCENE_ONE_POUR(Move_milk_Bottle, "milk_Bottle")
SCENE_ONE_POUR(Move_Vanilla, "Vanilla")
SCENE_ONE_POUR(Move_Flour, "Flour")
SCENE_ONE_POUR(Move_Cream, "cream_B")
SCENE_ONE_POUR(Move_Butter, "plate")
SCENE_ONE_POUR(Move_Baking_pow, "Baking_pow")
SCENE_ONE_POUR(Move_sugar, "sugar")
SCENE_ONE_POUR(Move_salt, "salt")
#undef SCENE_ONE_POUR

// ---- the eggs ----------------------------------------------------------------------------------------------

void SceneOne::EggAdding1() { object().send("WaitEgg1"); }
void SceneOne::EggAdding() { object().send("WaitEgg"); }

eng::Sequence SceneOne::WaitEgg1() { return crackEgg("Egg2", "B_egg1", "Egg1", false); }
eng::Sequence SceneOne::WaitEgg() { return crackEgg("Egg1", "B_egg", "Baking_pow", true); }

eng::Sequence SceneOne::crackEgg(const char* egg, const char* layer, const char* next, bool countBeforeSparkle) {
    if (auto* l = find(layer); l && l->sprite()) l->sprite()->order = sorting_order;
    co_await eng::seconds(0.2);

    play(find("Egg_S"));
    if (auto* e = find(egg); e && e->sprite()) e->sprite()->setFrame("egg3");
    co_await eng::seconds(0.3);

    if (auto* e = find(egg); e && e->sprite()) e->sprite()->setFrame("egg1");
    co_await eng::seconds(0.1);

    if (auto* l = find(layer)) eng::scaleTo(l, xy(1, 1), opts(0.1, Ease::spring));
    co_await eng::seconds(0.2);

    auto finish = [&] {
        ++count;
        ++sorting_order;
        if (auto* e = find(egg)) engine().destroy(e);
    };
    if (countBeforeSparkle) finish();
    play(find("Particle_S"));
    burst(find("Particle1"));
    if (!countBeforeSparkle) finish();
    if (auto* n = find(next)) {
        n->add<Drag>();
        Drag::wobble(n, 8);
    }
}

// ---- mixing ------------------------------------------------------------------------------------------------

void SceneOne::Mixing() { startMixing(true); }
void SceneOne::Mixing1() { startMixing(false); }

void SceneOne::startMixing(bool mixer) {
    auto* bowl = find("Bowl");
    auto* anim = bowl ? bowl->animator() : nullptr;
    if (!anim) return;
    // The handler only names which tool finished; the controller is looked up again when it fires.
    eng::ObjectRef self(&object());
    anim->setCompletionHandler([self, mixer](eng::Animator&, const eng::AnimationClip&) {
        auto* o = self.get();
        auto* scene = o ? o->get<SceneOne>() : nullptr;
        if (!scene) return;
        if (mixer) scene->MixingCmplt_Func();
        else scene->MixingCmplt_Func1();
    });
    if (anim->isPaused()) {
        play(find("Mixing"));
        anim->resume();
    } else {
        anim->play();  // a clip that already runs keeps running
        play(find("Mixing"));
    }
}

void SceneOne::MixingCmplt_Func() {
    if (auto* bowl = find("Bowl"); bowl && bowl->sprite()) bowl->sprite()->order = 10;
    if (auto* mixer = find("mixer")) {
        if (auto* d = mixer->get<Drag>()) mixer->remove(d);
        eng::moveTo(mixer, xy(2.844999f, 4.321429f), opts(0.2, Ease::linear, 0.2));
    }
    stop(find("Mixing"));
    if (auto* o = find("Mixing")) o->setActive(false);
    if (auto* o = find("Blender_S")) o->setActive(false);
    finishMixing();
}

void SceneOne::MixingCmplt_Func1() {
    engine().destroy("Spoon");
    stop(find("Mixing"));
    finishMixing();
}

void SceneOne::finishMixing() {
    play(find("Particle_S"));
    burst(find("Particle_Star3"));
    burst(find("Particle_Star4"));
    if (auto* next = find("Next_Btn")) next->setLocalScale({1, 1, 0});
}

eng::Sequence SceneOne::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 3); }
