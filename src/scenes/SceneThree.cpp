#include "scenes/SceneThree.h"

#include <string>

#include "behaviours/Drag.h"
#include "platform/tween.h"
#include "scenes/Pouring.h"
#include "shell/BackKey.h"
#include "shell/GameManager.h"
#include "shell/Leaving.h"
#include "shell/PausePanel.h"

DC_REGISTER_BEHAVIOUR(SceneThree);

namespace {
eng::Axes xy(float x, float y) {
    eng::Axes a;
    a.x = x;
    a.y = y;
    return a;
}
eng::TweenOptions timed(double time, eng::Ease ease, double delay = 0) {
    eng::TweenOptions o;
    o.time = time;
    o.ease = ease;
    o.delay = delay;
    return o;
}
void playSound(eng::Object* o) {
    if (o && o->audio()) o->audio()->play();
}
void playParticles(eng::Object* o) {
    if (o && o->particles()) o->particles()->play();
}

// Where the shelf slides in to, in the order the requests are issued (the tween's default 1 s each).
struct Entry {
    const char* name;
    float x, y;
    double delay;
};
constexpr Entry kEntries[] = {
    {"plate", 1.2692f, -0.2282f, 0.3},     {"cream_B", 2.2071f, -1.3423f, 0.6},
    {"Vanilla", 0.7531f, -1.7125f, 1.4},   {"salt", -3.199f, -0.0093f, 1.5},
    {"sugar", -3.8201f, 0.0494f, 2.0},     {"Water_Bottle", -3.1117f, -1.2687f, 2.8},
    {"milk_Bottle", -4.1012f, -1.2446f, 3.1},
};
}  // namespace

const eng::MessageTable& SceneThree::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneThree::AddDrag>("AddDrag"),
        eng::method<&SceneThree::Rotate_Water_Bottle>("Rotate_Water_Bottle"),
        eng::method<&SceneThree::Rotate_milk_Bottle>("Rotate_milk_Bottle"),
        eng::method<&SceneThree::Rotate_Vanilla>("Rotate_Vanilla"),
        eng::method<&SceneThree::Rotate_Cream>("Rotate_Cream"),
        eng::method<&SceneThree::Rotate_plate>("Rotate_plate"),
        eng::method<&SceneThree::Rotate_salt>("Rotate_salt"),
        eng::method<&SceneThree::Rotate_sugar>("Rotate_sugar"),
        eng::method<&SceneThree::Move_Water_Bottle>("Move_Water_Bottle"),
        eng::method<&SceneThree::Move_milk_Bottle>("Move_milk_Bottle"),
        eng::method<&SceneThree::Move_Vanilla>("Move_Vanilla"),
        eng::method<&SceneThree::Move_Cream>("Move_Cream"),
        eng::method<&SceneThree::Move_Butter>("Move_Butter"),
        eng::method<&SceneThree::Move_salt>("Move_salt"),
        eng::method<&SceneThree::Move_sugar>("Move_sugar"),
        eng::method<&SceneThree::Creat_Objs>("Creat_Objs"),
        eng::method<&SceneThree::Creat_Objs2>("Creat_Objs2"),
        eng::method<&SceneThree::Mixing>("Mixing"),
        eng::method<&SceneThree::MixingCmplt_Func>("MixingCmplt_Func"),
        eng::method<&SceneThree::Fill_Spoon>("Fill_Spoon"),
        eng::method<&SceneThree::Paused_Fun>("Paused_Fun"),
        eng::method<&SceneThree::Resume_Fun>("Resume_Fun"),
        eng::method<&SceneThree::Next_Btn>("Next_Btn"),
    };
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
    for (const Entry& e : kEntries) {
        auto opt = timed(1, eng::Ease::easeInBack, e.delay);
        if (&e == &kEntries[std::size(kEntries) - 1]) {
            opt.onComplete = "AddDrag";
            opt.onCompleteTarget = &object();
        }
        eng::moveTo(find(e.name), xy(e.x, e.y), opt);
    }
    if (auto* panel = Panel.get()) panel->setActive(false);
    AddDrag();  // the water bottle is draggable while the shelf still slides in
    CreamIn = false;
    btnpressed = 0;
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
    bottle->add<Drag>();
    Drag::wobble(bottle, 5);
}

// ---- pouring: Scene Three's members of the family -------------------------------------------------------------

namespace {
pouring::Counters countersOf(SceneThree& s) {
    pouring::Counters c;
    c.count = &s.count;
    c.creamIn = &s.CreamIn;
    return c;
}
}  // namespace

void SceneThree::Rotate_Water_Bottle() {
    // Mend: after 4.1 s the bottle has two handlers; both call this on the same drop. One tilt is enough.
    if (waterTilted_) return;
    waterTilted_ = true;
    pouring::tilt(*this, pouring::sceneThree(), "Water_Bottle");
}
void SceneThree::Rotate_milk_Bottle() { pouring::tilt(*this, pouring::sceneThree(), "milk_Bottle"); }
void SceneThree::Rotate_Vanilla() { pouring::tilt(*this, pouring::sceneThree(), "Vanilla"); }
void SceneThree::Rotate_Cream() { pouring::tilt(*this, pouring::sceneThree(), "cream_B"); }
void SceneThree::Rotate_plate() { pouring::tilt(*this, pouring::sceneThree(), "plate"); }
void SceneThree::Rotate_salt() { pouring::tilt(*this, pouring::sceneThree(), "salt"); }
void SceneThree::Rotate_sugar() { pouring::tilt(*this, pouring::sceneThree(), "sugar"); }

eng::Sequence SceneThree::Move_Water_Bottle() {
    return pouring::pour(*this, pouring::sceneThree(), "Water_Bottle", countersOf(*this));
}
eng::Sequence SceneThree::Move_milk_Bottle() {
    return pouring::pour(*this, pouring::sceneThree(), "milk_Bottle", countersOf(*this));
}
eng::Sequence SceneThree::Move_Vanilla() {
    return pouring::pour(*this, pouring::sceneThree(), "Vanilla", countersOf(*this));
}
eng::Sequence SceneThree::Move_Cream() {
    return pouring::pour(*this, pouring::sceneThree(), "cream_B", countersOf(*this));
}
eng::Sequence SceneThree::Move_Butter() {
    return pouring::pour(*this, pouring::sceneThree(), "plate", countersOf(*this));
}
eng::Sequence SceneThree::Move_salt() { return pouring::pour(*this, pouring::sceneThree(), "salt", countersOf(*this)); }
eng::Sequence SceneThree::Move_sugar() {
    return pouring::pour(*this, pouring::sceneThree(), "sugar", countersOf(*this));
}

// ---- per-frame check -----------------------------------------------------------------------------------------

void SceneThree::update() {
    shell::backKeyStepBack(engine());

    if (CreamIn && count >= 3) {
        if (auto* panel = Panel.get()) panel->setActive(true);
        GameManager::Instance().PanelOn = true;
        CreamIn = false;
    }
    if (countFruit == 1)
        if (auto* panel = Panel.get()) panel->setActive(false);

    if (count == 7 && countFruit == 1) {
        if (auto* mixer = find("mixer")) {
            eng::moveTo(mixer, xy(-1.0916f, 1.56604f), timed(0.5, eng::Ease::easeInOutBounce));
            mixer->add<Drag>();
        }
        count = 8;
    }
}

// ---- fruit choice --------------------------------------------------------------------------------------------

void SceneThree::Creat_Objs(int n) {
    // Mend: a button number with no fruit piece would read past the templates.
    if (n < 1 || n > int(M_Objts.size())) {
        eng::log("Creat_Objs ignored: no fruit " + std::to_string(n));
        return;
    }
    playSound(find("Click_S"));
    auto& gm = GameManager::Instance();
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
        anim->play("F" + std::to_string(GameManager::Instance().i_isObj));
}

void SceneThree::MixingCmplt_Func() {
    if (auto* mixer = find("mixer")) {
        if (mixer->sprite()) mixer->sprite()->setFrame("mixer");
        engine().destroy(mixer);
    }
    if (auto* s = find("Mixing_S"); s && s->audio()) s->audio()->stop();
    playSound(find("welldone_S"));
    playParticles(find("Particle_Star3"));
    playParticles(find("Particle_Star4"));
    if (auto* next = find("Next_Btn")) {
        auto opt = timed(0.7, eng::Ease::easeInExpo);
        opt.loop = eng::Loop::pingPong;
        eng::shakeRotation(next, {0, 0, 5}, opt);
        next->setLocalScale({1, 1, 0});
    }
    if (auto* s = find("Blender_S"); s && s->audio() && s->audio()->isPlaying()) s->audio()->stop();
}

void SceneThree::Fill_Spoon() {
    if (auto* cream = find("cream")) cream->setLocalScale({1, 1, 0});
}

// ---- pause pair and leaving ----------------------------------------------------------------------------------

void SceneThree::Paused_Fun() { shell::pauseWithPanel(Panel.get()); }

void SceneThree::Resume_Fun() { shell::resumeWithPanel(Panel.get(), GameManager::Instance().PanelOn); }

eng::Sequence SceneThree::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 5); }
