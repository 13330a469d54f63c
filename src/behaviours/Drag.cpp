#include "behaviours/Drag.h"

#include <array>
#include <string>

#include "platform/tween.h"
#include "shell/GameManager.h"

DC_REGISTER_BEHAVIOUR(Drag);
DC_REGISTER_BEHAVIOUR(Drag1);

using eng::Ease;
using eng::Object;
using eng::Vec3;
using tweenargs::opts;
using tweenargs::xy;

namespace {

// Every rule finds what it touches by name; an absent object is skipped.
Object* named(std::string_view name) { return eng::Engine::current().find(name); }

void stopShake(std::string_view name) {
    if (auto* o = named(name)) eng::stopTweens(o, eng::TweenKind::shake);
}

void showFrame(Object* o, const std::string& frame) {
    if (o && o->sprite()) o->sprite()->setFrame(frame);
}
void showFrame(std::string_view name, const std::string& frame) { showFrame(named(name), frame); }

void pauseAnimation(std::string_view name) {
    if (auto* o = named(name); o && o->animator()) o->animator()->pause();
}

void playParticles(std::string_view name) {
    if (auto* o = named(name); o && o->particles()) o->particles()->play();
}

eng::AudioSource* sound(std::string_view name) {
    auto* o = named(name);
    return o ? o->audio() : nullptr;
}
bool soundPlaying(std::string_view name) {
    auto* s = sound(name);
    return s && s->isPlaying();
}
void playSound(std::string_view name) {
    if (auto* s = sound(name)) s->play();
}
void stopSound(std::string_view name) {
    if (auto* s = sound(name)) s->stop();
}

void destroyNamed(std::string_view name) {
    if (auto* o = named(name)) eng::Engine::current().destroy(o);
}

// Fading a layer: white with the alpha moved by delta, not clamped (it repeats every drag step).
float alphaOf(std::string_view name) {
    auto* o = named(name);
    return (o && o->sprite()) ? o->sprite()->color.a : 0.f;
}
void fade(std::string_view name, float delta) {
    auto* o = named(name);
    if (!o || !o->sprite()) return;
    o->sprite()->color = eng::Color{1, 1, 1, o->sprite()->color.a + delta};
}

void callController(std::string_view controller, std::string_view method) {
    eng::Engine::current().send(controller, method);
}

// Where each ingredient goes when it reaches the pouring zone, and whom it tells.
struct DropRule {
    std::string_view tag, item, frame;  // frame "" = keep
    float x, y;
    std::string_view method;
    bool egg = false;        // eggs: remove the handler first; their shake was stopped at the press
    bool stopShake = true;
};

constexpr std::string_view kScene1 = "Scene1_Item", kScene3 = "Scene3_Item";

const std::array kDropRules{
    DropRule{kScene1, "Flour", "flour", 0.567f, 2.115f, "Rotate_Flour"},
    DropRule{kScene1, "cream_B", "", 0.3086f, 2.1646f, "Rotate_Cream"},
    DropRule{kScene1, "Water_Bottle", "water-bottle-without-cap", -2.3501f, 0.6434f, "Rotate_Water_Bottle"},
    DropRule{kScene1, "salt", "", -0.742f, 1.2687f, "Rotate_salt"},
    DropRule{kScene1, "sugar", "", -0.742f, 1.2687f, "Rotate_sugar"},
    DropRule{kScene1, "Baking_pow", "", -0.7888f, 1.41f, "Rotate_Baking_pow"},
    DropRule{kScene1, "milk_Bottle", "milk-bottle-without-shadow", -2.1681f, 1.04534f, "Rotate_milk_Bottle"},
    DropRule{kScene1, "Egg1", "", -0.8136f, 1.4518f, "EggAdding", true},
    DropRule{kScene1, "Egg2", "", -0.8136f, 1.4518f, "EggAdding1", true},
    DropRule{kScene1, "Vanilla", "", 0.2f, 1.53f, "Rotate_Vanilla"},
    DropRule{kScene1, "plate", "", 0.2f, 1.53f, "Rotate_plate"},
    DropRule{kScene3, "cream_B", "", -0.1723f, 0.92926f, "Rotate_Cream"},
    DropRule{kScene3, "Water_Bottle", "water-bottle-without-cap", -2.38821f, -0.0821f, "Rotate_Water_Bottle", false,
             false},
    DropRule{kScene3, "salt", "", -1.1336f, 0.7542f, "Rotate_salt"},
    DropRule{kScene3, "sugar", "", -1.1336f, 0.7542f, "Rotate_sugar"},
    DropRule{kScene3, "milk_Bottle", "milk-bottle-without-shadow", -2.5306f, 0.1178f, "Rotate_milk_Bottle"},
    DropRule{kScene3, "Vanilla", "", -0.2301f, 0.0758f, "Rotate_Vanilla"},
    DropRule{kScene3, "plate", "", -0.2388f, 0.5486f, "Rotate_plate"},
};

// The wobble each ingredient gets back when it is let go outside the bowl, and its resting frame.
struct ReleaseLook {
    std::string_view item;
    float degrees;
    std::string_view frame;
};
const std::array kReleaseLooks{
    ReleaseLook{"Flour", 5, "flour-with-shadow"},
    ReleaseLook{"Water_Bottle", 4, "water-bottle-with-cap"},
    ReleaseLook{"milk_Bottle", 4, "milk-bottle-without-shadow"},
    ReleaseLook{"cream_B", 4, ""},
    ReleaseLook{"sugar", 10, ""},
    ReleaseLook{"Baking_pow", 4, ""},
    ReleaseLook{"salt", 10, ""},
    ReleaseLook{"Vanilla", 5, ""},
    ReleaseLook{"plate", 10, ""},
    ReleaseLook{"Egg1", 10, ""},
};

// Scene One's bowl layers, faded while a tool mixes.
constexpr std::array<std::string_view, 9> kScene1Layers{"B_egg", "B_baking", "B_egg1", "butter3", "butter2",
                                                        "B_flour", "B_milk", "B_Vanilla", "B_Water"};
constexpr std::array<std::string_view, 6> kScene3Layers{"B_cream", "B_milk", "B_Vanilla", "butter3", "butter2",
                                                        "B_Water"};

}  // namespace

// ---- following the finger ------------------------------------------------------------------------------------

Vec3 DragFollow::fingerWorld() const {
    auto& e = engine();
    return e.camera().screenToWorld(e.input().pointerScreen(), 0);
}

void DragFollow::commonPress() {
    offset = object().position() - fingerWorld();
    engine().input().setCursorVisible(true);
    ActionDownEvent.raise();
}

void DragFollow::commonMove() {
    object().setPosition(fingerWorld() + offset);
    ActionMoveEvent.raise();
}

void DragFollow::commonRelease() {
    engine().input().setCursorVisible(true);
    ActionUpEvent.raise();
}

// ---- Drag ------------------------------------------------------------------------------------------------------

const eng::FieldTable& Drag::fields() const {
    static const eng::FieldTable t{eng::field<&Drag::InColor>("InColor"), eng::field<&Drag::offset>("offset")};
    return t;
}

void Drag::wobble(Object* o, float degrees) {
    if (!o) return;
    eng::shakeRotation(o, Vec3{0, 0, degrees}, opts(0.7, Ease::easeInExpo, 0, eng::Loop::pingPong));
}

void Drag::onPress() {
    commonPress();
    GameManager::Instance().Position = object().position();

    const std::string& name = object().name();
    if (name == "Flour") {
        showFrame("Flour", "flour-with-shadow");
    } else if (name == "Water_Bottle") {
        stopShake(name);
        showFrame(name, "water-bottle-without-cap");
    } else if (name == "milk_Bottle") {
        stopShake(name);
        showFrame(name, "milk-bottle-without-shadow");
    } else if (name == "cream_B" || name == "sugar" || name == "Baking_pow" || name == "salt" || name == "Vanilla" ||
               name == "plate" || name == "Egg1" || name == "Egg2") {
        stopShake(name);
    }

    const std::string& tag = object().tag;
    if (tag == kScene3 && name == "mixer") {
        pauseAnimation("final_layer");
        showFrame(&object(), "mixer");
    }
    if (tag == kScene1) {
        if (name == "mixer") {
            pauseAnimation("Bowl");
            stopSound("Mixing");
            showFrame(&object(), "mixer");
        } else if (name == "Spoon") {
            pauseAnimation("Bowl");
        }
    }
}

void Drag::onDrag() {
    commonMove();
    const Vec3 p = object().position();
    const std::string& tag = object().tag;
    // The blocks are tested in this order; a drop rule removes the handler, after which nothing else runs.
    if (tag == kScene1 && sceneOneRules(p)) return;
    if (tag == "Scene2_Item" && sceneTwoRules(p)) return;
    if (tag == kScene3 && sceneThreeRules(p)) return;
    if (tag == "Scene4_Item" && object().name() == "Spoon") sceneFourRules(p);
}

namespace {
// Runs the drop rule of the item when it has one; true when the handler removed itself.
bool dropIngredient(Drag& self, std::string_view tag, std::string_view controller) {
    Object& item = self.object();
    for (const DropRule& r : kDropRules) {
        if (r.tag != tag || r.item != item.name()) continue;
        const eng::TweenOptions move = r.egg ? opts(0.2, Ease::linear) : opts(0.5, Ease::easeInOutBounce);
        if (r.egg) {
            item.remove(&self);
            eng::moveTo(&item, xy(r.x, r.y), move);
            callController(controller, r.method);
            return true;
        }
        if (r.stopShake) eng::stopTweens(&item, eng::TweenKind::shake);
        if (!r.frame.empty()) showFrame(&item, std::string(r.frame));
        eng::moveTo(&item, xy(r.x, r.y), move);
        callController(controller, r.method);
        item.remove(&self);
        return true;
    }
    return false;
}
}  // namespace

bool Drag::sceneOneRules(Vec3 p) {
    const std::string& name = object().name();
    if (dragzones::kScene1Pour.contains(p) && dropIngredient(*this, kScene1, "Scene_1")) return true;

    if (name == "mixer") {
        destroyNamed("Spoon");  // the child chose the mixer
        if (dragzones::kScene1Mixer.contains(p)) {
            playParticles("Bubble_particle");
            playParticles("Particle_Star");
            fade("B_cream", -0.01f);
            for (auto layer : kScene1Layers) fade(layer, -0.05f);
            if (!soundPlaying("Blender_S")) {
                playSound("Blender_S");
                stopSound("Mixing");
            }
            showFrame(&object(), "mixer1");
            callController("Scene_1", "Mixing");
        } else {
            pauseAnimation("Bowl");
            if (soundPlaying("Blender_S")) {
                stopSound("Mixing");
                stopSound("Blender_S");
            }
            showFrame(&object(), "mixer");
        }
    } else if (name == "Spoon") {
        destroyNamed("mixer");
        if (dragzones::kScene1Spoon.contains(p)) {
            playParticles("Particle_Star1");
            fade("B_cream", -0.05f);
            for (auto layer : kScene1Layers) fade(layer, -0.05f);
            if (!soundPlaying("Mixing")) playSound("Mixing");
            callController("Scene_1", "Mixing1");
        } else {
            pauseAnimation("Bowl");
            if (soundPlaying("Mixing")) stopSound("Mixing");
        }
    }
    return false;
}

bool Drag::sceneTwoRules(Vec3 p) {
    const std::string& name = object().name();
    auto& gm = GameManager::Instance();
    if (name == "Bowl") {
        destroyNamed("indicator");
        if (dragzones::kScene2Bowl.contains(p)) {
            eng::moveTo(&object(), xy(0.4075f, 1.6641f), opts(0.5, Ease::easeInOutBounce));
            callController("Scene_2", "Rotate_Bowl");
            object().remove(this);
            return true;
        }
    } else if (name == "mold") {
        if (gm.CheckIn) {
            eng::log("Inture_condition");
            if (dragzones::kScene2MoldBack.contains(p)) {
                if (auto* mold = named("mold")) {
                    mold->setLocalPosition({-3.759f, -0.9143f, 0});
                    mold->setLocalScale({0.5f, 0.5f, 0});
                }
                callController("Scene_2", "Move_Back1");
                destroyNamed("indicator2");
                object().remove(this);
                return true;
            }
        } else {
            destroyNamed("indicator1");
            eng::log("Infalse_condition");
            if (dragzones::kScene2Bowl.contains(p)) {
                gm.CheckIn = true;
                if (auto* mold = named("mold")) {
                    mold->setLocalScale({1, 1, 0});
                    eng::moveTo(mold, xy(0.8f, 0.19f), opts(0.5, Ease::easeInOutBounce));
                    mold->setLocalScale({0.85f, 0.7f, 0});
                }
                object().remove(this);
                callController("Scene_2", "Move_Back");
                return true;
            }
        }
    }
    return false;
}

bool Drag::sceneThreeRules(Vec3 p) {
    if (dragzones::kScene3Pour.contains(p) && dropIngredient(*this, kScene3, "Scene_3")) return true;
    if (object().name() != "mixer") return false;

    if (dragzones::kScene3Mixer.contains(p)) {
        playParticles("Particle_Star");
        playParticles("Bubble_particle");
        for (auto layer : kScene3Layers) fade(layer, -0.075f);
        if (!soundPlaying("Blender_S")) playSound("Blender_S");
        auto* butter2 = named("butter2");
        if (butter2 && butter2->sprite() && butter2->sprite()->color.a <= 0.8f) {
            if (auto* fruit = named("B_fruit")) {
                showFrame(fruit, "f-m" + std::to_string(GameManager::Instance().i_isObj));
                fruit->setLocalScale({1, 1, 0});
            }
            if (auto* pieces = named("Fruit")) {
                auto children = pieces->children();  // copy: destroying while walking
                for (auto* c : children) engine().destroy(c);
            }
            fade("B_fruit", -0.075f);
        }
        showFrame(&object(), "mixer1");
        callController("Scene_3", "Mixing");
    } else {
        pauseAnimation("final_layer");
        if (soundPlaying("Blender_S")) stopSound("Blender_S");
        showFrame(&object(), "mixer");
    }
    return false;
}

void Drag::sceneFourRules(Vec3 p) {
    destroyNamed("indicator");
    const int n = GameManager::Instance().i_isObj;
    if (!InColor) {
        if (dragzones::kScene4CreamBowl.contains(p)) {
            showFrame("color", "spoon" + std::to_string(n));
            showFrame("cake_color", "cake" + std::to_string(n));
            if (auto* cream = named("cream")) cream->setLocalScale({1, 0.8f, 0});
            InColor = true;
        }
        return;
    }
    if (dragzones::kScene4Cake.contains(p)) {
        playParticles("Particle_Star");
        fade("color", -0.002f);
        fade("cake_color", 0.002f);
        if (alphaOf("cake_color") >= 1.f) {
            destroyNamed("Spoon");
            playSound("Particle_Sound");
            playParticles("Particle_Star3");
            playParticles("Particle_Star4");
            if (auto* next = named("Next_Btn")) next->setLocalScale({1, 1, 0});
        }
    }
}

void Drag::onRelease() {
    commonRelease();
    object().setPosition(GameManager::Instance().Position);

    const std::string& name = object().name();
    for (const ReleaseLook& r : kReleaseLooks) {
        if (r.item != name) continue;
        wobble(named(r.item), r.degrees);
        if (!r.frame.empty()) showFrame(r.item, std::string(r.frame));
    }

    const std::string& tag = object().tag;
    if (tag == kScene1) {
        if (name == "mixer") {
            pauseAnimation("Bowl");
            if (soundPlaying("Blender_S")) {
                stopSound("Mixing");
                stopSound("Blender_S");
            }
            showFrame(&object(), "mixer");
        } else if (name == "Spoon") {
            pauseAnimation("Bowl");
            if (soundPlaying("Mixing")) {
                stopSound("Blender_S");
                stopSound("Mixing");
            }
        }
    }
    if (tag == kScene3 && name == "mixer") {
        pauseAnimation("final_layer");
        if (soundPlaying("Blender_S")) stopSound("Blender_S");
        showFrame(&object(), "mixer");
    }
}
