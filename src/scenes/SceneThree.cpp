#include "scenes/SceneThree.h"

#include <string>

#include "behaviours/Drag.h"
#include "platform/scene/kit.h"
#include "platform/scene/tween.h"
#include "scenes/Pouring.h"
#include "shell/BackKey.h"
#include "state/GameManager.h"
#include "shell/Leaving.h"
#include "shell/PausePanel.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(SceneThree);

namespace {
const Table& table() { return sceneThreePours(); }
const int kAllIngredients = int(table().rows.size());  // 7
constexpr int kCreamAsksFromCount = 3;
Counters countersOf(SceneThree& s) { return {.count = &s.count, .creamIn = &s.CreamIn}; }
}  // namespace

const eng::MessageTable& SceneThree::messages() const {
    static const eng::MessageTable t = messagesOf<SceneThree>(
        {
            eng::method<&SceneThree::AddDrag>("AddDrag"),
            // Listed before the table's own: the first listing of a message is the one that runs.
            eng::method<&SceneThree::Rotate_Water_Bottle>("Rotate_Water_Bottle"),
            eng::method<&SceneThree::Creat_Objs>("Creat_Objs"),
            eng::method<&SceneThree::Creat_Objs2>("Creat_Objs2"),
            eng::method<&SceneThree::Mixing>("Mixing"),
            eng::method<&SceneThree::MixingCmplt_Func>("MixingCmplt_Func"),
            eng::method<&SceneThree::Fill_Spoon>("Fill_Spoon"),
            eng::method<&SceneThree::Paused_Fun>("Paused_Fun"),
            eng::method<&SceneThree::Resume_Fun>("Resume_Fun"),
            eng::method<&SceneThree::Next_Btn>("Next_Btn"),
        },
        table(), countersOf);
    return t;
}

const eng::FieldTable& SceneThree::fields() const {
    static const eng::FieldTable t{
        eng::field<&SceneThree::count>("count"),         eng::field<&SceneThree::CreamIn>("CreamIn"),
        eng::field<&SceneThree::btnpressed>("btnpressed"), eng::field<&SceneThree::countFruit>("countFruit"),
        eng::field<&SceneThree::Panel>("Panel"),         eng::field<&SceneThree::Obj_2>("Obj_2"),
    };
    return t;
}

void SceneThree::configure(const eng::Settings& s) {
    s.ref("Panel", Panel);
    s.templs("M_Objts", M_Objts);
}

// ---- set-up --------------------------------------------------------------------------------------------------

void SceneThree::start() {
    land(*this, table(), "AddDrag");
    if (auto* panel = Panel.get()) panel->setActive(false);
    AddDrag();  // the water bottle is draggable while the shelf still slides in
    CreamIn = false;
    btnpressed = 0;
}

void SceneThree::update() {
    shell::backKeyStepBack(engine());

    if (CreamIn && count >= kCreamAsksFromCount) {
        if (auto* panel = Panel.get()) panel->setActive(true);
        state::GameManager::of(engine()).PanelOn = true;
        CreamIn = false;
    }
    if (countFruit == 1)
        if (auto* panel = Panel.get()) panel->setActive(false);

    if (count == kAllIngredients && countFruit == 1) {
        if (auto* mixer = find("mixer")) {
            eng::moveTo(mixer, {.x = -1.0916f, .y = 1.56604f}, {.time = 0.5, .ease = eng::Ease::easeInOutBounce});
            behaviours::Drag::attach(mixer, toolOrders(*this, table()));
        }
        count = kAllIngredients + 1;
    }
}

void SceneThree::AddDrag() {
    auto* bottle = find("Water_Bottle");
    if (!bottle) return;
    // Mend: a bottle dropped before the shelf stopped (4.1 s) is already pouring. A second handler would let it
    // be dropped and counted again; it gets none, and its second drop does nothing.
    if (waterTilted_) return;
    // Held at 4.1 s: a second handler (with no grab offset) would make it jump under the finger, and a wobble
    // would keep turning it while it pours.
    if (engine().isHeld(bottle)) return;
    invite(*this, table(), table().rows.front());
}

// ---- pouring: Scene Three's members of the family -------------------------------------------------------------

void SceneThree::Rotate_Water_Bottle() {
    // Mend: after 4.1 s the bottle has two handlers; both call this on the same drop. One tilt is enough.
    if (waterTilted_) return;
    waterTilted_ = true;
    tilt(*this, table(), "Water_Bottle");
}

// ---- fruit choice --------------------------------------------------------------------------------------------

void SceneThree::Creat_Objs(int n) {
    // Mend: a button number with no fruit piece would read past the templates.
    if (n < 1 || n > int(M_Objts.size())) {
        eng::log("Creat_Objs ignored: no fruit " + std::to_string(n));
        return;
    }
    kit::play(find("Click_S"));
    auto& gm = state::GameManager::of(engine());
    if (btnpressed == 0) {
        gm.i_isObj = n;
        btnpressed = n;
    }
    if (gm.i_isObj == n) {
        ++countFruit;
    } else {
        countFruit = 0;
        gm.i_isObj = n;
        ++countFruit;
        if (auto* fruit = find("Fruit")) {
            auto pieces = fruit->children();  // copy: destroying while walking
            for (auto* p : pieces) engine().destroy(p);
        }
    }
    eng::log("Obj Index : " + std::to_string(gm.i_isObj));

    Obj_2 = engine().instantiate(M_Objts[gm.i_isObj - 1]);
    if (auto* piece = Obj_2.get())
        if (auto* fruit = find("Fruit")) piece->setParent(fruit, true);
}

eng::Sequence SceneThree::Creat_Objs2() { co_await eng::seconds(0.5); }

// ---- mixing --------------------------------------------------------------------------------------------------

void SceneThree::Mixing() {
    auto* layer = find("final_layer");
    auto* anim = layer ? layer->animator() : nullptr;
    if (!anim) return;
    eng::ObjectRef controller(&object());
    anim->setCompletionHandler([controller](eng::Animator&, const eng::AnimationClip&) {
        if (auto* o = controller.get())
            if (auto* self = o->get<SceneThree>()) self->MixingCmplt_Func();
    });
    if (anim->isPaused())
        anim->resume();
    else
        anim->play("F" + std::to_string(state::GameManager::of(engine()).i_isObj));
}

void SceneThree::MixingCmplt_Func() {
    if (auto* mixer = find("mixer")) {
        kit::frame(mixer, "mixer");
        engine().destroy(mixer);
    }
    kit::stop(find("Mixing_S"));
    kit::play(find("welldone_S"));
    kit::burst(find("Particle_Star3"));
    kit::burst(find("Particle_Star4"));
    if (auto* next = find("Next_Btn")) {
        eng::shakeRotation(next, {0, 0, 5}, {.time = 0.7, .ease = eng::Ease::easeInExpo, .loop = eng::Loop::pingPong});
        next->setLocalScale({1, 1, 0});
    }
    if (auto* s = find("Blender_S"); kit::playing(s)) kit::stop(s);
}

void SceneThree::Fill_Spoon() {
    if (auto* cream = find("cream")) cream->setLocalScale({1, 1, 0});
}

// ---- pause pair and leaving ----------------------------------------------------------------------------------

void SceneThree::Paused_Fun() { shell::pauseWithPanel(Panel.get()); }

void SceneThree::Resume_Fun() { shell::resumeWithPanel(Panel.get(), state::GameManager::of(engine()).PanelOn); }

eng::Sequence SceneThree::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 5); }

}  // namespace scenes
