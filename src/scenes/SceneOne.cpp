/*
 * Runs a making scene in two stages, with count as the switch between them. The last ingredient to
 * land sends AddDrag, which invites the first row; from then on the table's tilt and pour messages
 * carry the play from row to row and raise count. Once every row is counted, update() brings in
 * the mixer and the spoon. Mixing with either one plays the bowl's animation, and its completion
 * clears that tool away and shows the Next button.
 */
#include "scenes/SceneOne.h"

#include "behaviours/Drag.h"
#include "platform/scene/kit.h"
#include "platform/scene/tween.h"
#include "scenes/Pouring.h"
#include "shell/BackKey.h"
#include "shell/Leaving.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(SceneOne);

using eng::Ease;

namespace {

const Table& table() { return sceneOnePours(); }

const int kAllIngredients = int(table().rows.size());  // 11
// One past the full count (12 for 11 rows), a value that no longer matches the test in update(),
// so the tools are brought in once and not on every frame.
const int kToolsArrived = kAllIngredients + 1;
constexpr int kFirstLayerOrder = 4;

// creamIn stays null because this scene has no such field.
Counters countersOf(SceneOne& s) { return {.count = &s.count, .sortingOrder = &s.sorting_order}; }

}  // namespace

const eng::MessageTable& SceneOne::messages() const {
    // Built once and shared: the row handlers hold a reference to the table, which must therefore
    // outlive them, and countersOf finds the counters of whichever controller receives the
    // message.
    static const eng::MessageTable t = messagesOf<SceneOne>(
        {
            eng::method<&SceneOne::AddDrag>("AddDrag"),
            eng::method<&SceneOne::Mixing>("Mixing"),
            eng::method<&SceneOne::Mixing1>("Mixing1"),
            eng::method<&SceneOne::MixingCmplt_Func>("MixingCmplt_Func"),
            eng::method<&SceneOne::MixingCmplt_Func1>("MixingCmplt_Func1"),
            eng::method<&SceneOne::Next_Btn>("Next_Btn"),
        },
        table(), countersOf);
    return t;
}

const eng::FieldTable& SceneOne::fields() const {
    static const eng::FieldTable t{eng::field<&SceneOne::count>("count"),
                                   eng::field<&SceneOne::sorting_order>("sorting_order")};
    return t;
}

// The ingredients slide in; the one landing last (the water bottle, at 4.1 s) makes the first one draggable.
void SceneOne::start() {
    land(*this, table(), "AddDrag");
    count = 0;
    sorting_order = kFirstLayerOrder;
}

void SceneOne::update() {
    shell::backKeyStepBack(engine());
    if (count != kAllIngredients) return;

    auto* spoon = find("Spoon");
    auto* mixer = find("mixer");
    if (spoon) eng::rotateTo(spoon, 70);
    if (mixer) eng::moveTo(mixer, {.x = -1.9666f, .y = 1.82227f}, {.time = 0.5, .ease = Ease::easeInBounce});
    if (spoon) eng::moveTo(spoon, {.x = 1.25f, .y = 1.78f}, {.time = 0.5, .delay = 0.3, .ease = Ease::easeInBounce});
    behaviours::Drag::attach(mixer, toolOrders(*this, table()));
    behaviours::Drag::attach(spoon, toolOrders(*this, table()));
    count = kToolsArrived;
}

void SceneOne::AddDrag() { invite(*this, table(), table().rows.front()); }

// ---- mixing ------------------------------------------------------------------------------------------------

void SceneOne::Mixing() { startMixing(true); }
void SceneOne::Mixing1() { startMixing(false); }

void SceneOne::startMixing(bool mixer) {
    auto* bowl = find("Bowl");
    auto* anim = bowl ? bowl->animator() : nullptr;
    // Without an animator nothing starts, so no completion follows either.
    if (!anim) return;
    // The handler only names which tool finished; the controller is looked up again when it fires.
    eng::ObjectRef self(&object());
    // The flag is captured by value, so the completion still knows which tool started the clip.
    anim->setCompletionHandler([self, mixer](eng::Animator&, const eng::AnimationClip&) {
        auto* o = self.get();
        auto* scene = o ? o->get<SceneOne>() : nullptr;
        if (!scene) return;
        if (mixer) scene->MixingCmplt_Func();
        else scene->MixingCmplt_Func1();
    });
    if (anim->isPaused()) {
        kit::play(find("Mixing"));
        anim->resume();
    } else {
        anim->play();  // a clip that already runs keeps running
        kit::play(find("Mixing"));
    }
}

void SceneOne::MixingCmplt_Func() {
    kit::order(find("Bowl"), 10);
    if (auto* mixer = find("mixer")) {
        // The drag handler goes before the mixer flies off, so the player cannot pull it back on
        // the way.
        if (auto* d = mixer->get<behaviours::Drag>()) mixer->remove(d);
        eng::moveTo(mixer, {.x = 2.844999f, .y = 4.321429f}, {.time = 0.2, .delay = 0.2, .ease = Ease::linear});
    }
    kit::stop(find("Mixing"));
    if (auto* o = find("Mixing")) o->setActive(false);
    if (auto* o = find("Blender_S")) o->setActive(false);
    finishMixing();
}

void SceneOne::MixingCmplt_Func1() {
    engine().destroy("Spoon");
    kit::stop(find("Mixing"));
    finishMixing();
}

// Shared by both tools, so finishing with either one is enough to show the Next button.
void SceneOne::finishMixing() {
    kit::play(find("Particle_S"));
    kit::burst(find("Particle_Star3"));
    kit::burst(find("Particle_Star4"));
    if (auto* next = find("Next_Btn")) next->setLocalScale({1, 1, 0});
}

eng::Sequence SceneOne::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 3); }

}  // namespace scenes
