/*
 * Moves a pressed object with the finger and turns its position into scene progress. onPress saves
 * the pick-up position in GameManager, onDrag moves the object and runs the rules picked by its
 * tag, and onRelease puts it back at the saved position. Ingredients follow the row in the orders
 * given by attach; tools follow rules chosen by tag and name, with their progress kept in sprite
 * alphas, InColor and GameManager::CheckIn. A completed ingredient, bowl or mold drop removes the
 * handler, and tell passes progress on to the controller.
 */
#include "behaviours/Drag.h"

#include <array>
#include <string>

#include "platform/scene/kit.h"
#include "platform/scene/tween.h"
#include "state/GameManager.h"

namespace behaviours {

DC_REGISTER_BEHAVIOUR(Drag);
DC_REGISTER_BEHAVIOUR(Drag1);

using eng::Ease;
using eng::Object;
using eng::Vec3;

namespace {

void pauseAnimation(Object* o) {
    if (o && o->animator()) o->animator()->pause();
}

// Fading a layer: white with the alpha moved by delta, not clamped (it repeats every drag step).
float alphaOf(const Object* o) { return (o && o->sprite()) ? o->sprite()->color.a : 0.f; }
void fade(Object* o, float delta) {
    if (o && o->sprite()) o->sprite()->color = eng::Color{1, 1, 1, o->sprite()->color.a + delta};
}

constexpr std::string_view kScene1 = "Scene1_Item", kScene3 = "Scene3_Item";

// Scene One's mixer stirs the cream in more slowly than the rest.
constexpr std::string_view kSlowLayer = "B_cream";

}  // namespace

// ---- following the finger ------------------------------------------------------------------------------------

Vec3 DragFollow::fingerWorld() const {
    auto& e = engine();
    return e.camera().screenToWorld(e.input().pointerScreen(), 0);
}

void DragFollow::commonPress() {
    // An object at x 2 pressed with the finger at 1.5 gets offset 0.5; when the finger moves to 3,
    // commonMove puts the object at 3.5.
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
    // Publishing InColor by name lets an IdleHint gesture with a field condition tell whether the
    // spoon has taken cream.
    static const eng::FieldTable t{eng::field<&Drag::InColor>("InColor"), eng::field<&Drag::offset>("offset")};
    return t;
}

void Drag::wobble(Object* o, float degrees) {
    if (!o) return;
    eng::shakeRotation(o, Vec3{0, 0, degrees}, {.time = 0.7, .ease = Ease::easeInExpo, .loop = eng::Loop::pingPong});
}

// Accepts null and returns null, so the result of a lookup can be passed straight in. The orders
// are in place before the caller gets the handler back.
Drag* Drag::attach(Object* o, DragOrders orders) {
    if (!o) return nullptr;
    Drag& d = o->add<Drag>();
    d.handOver(std::move(orders));
    return &d;
}

void Drag::tell(std::string_view message) {
    // As a message to the controller's name would: only an active controller hears it.
    if (auto* c = orders_.controller.get(); c && !c->destroyed() && c->activeInHierarchy()) c->send(message);
}

void Drag::onPress() {
    commonPress();
    // onRelease returns the object to this position. It is one slot in GameManager, not one per
    // object, so each press overwrites the last.
    state::GameManager::of(engine()).Position = object().position();

    // Null for a tool, which then relies on the tag and name rules below.
    if (const IngredientRules* in = orders_.ingredient) {
        if (in->press.stopShake) eng::stopTweens(&object(), eng::TweenKind::shake);
        if (!in->press.frame.empty()) kit::frame(&object(), std::string(in->press.frame));
    }

    const std::string& name = object().name();
    const std::string& tag = object().tag;
    if (tag == kScene3 && name == "mixer") {
        pauseAnimation(find("final_layer"));
        kit::frame(&object(), "mixer");
    }
    if (tag == kScene1) {
        if (name == "mixer") {
            pauseAnimation(find("Bowl"));
            kit::stop(find("Mixing"));
            kit::frame(&object(), "mixer");
        } else if (name == "Spoon") {
            pauseAnimation(find("Bowl"));
        }
    }
}

void Drag::onDrag() {
    commonMove();
    // Zones are tested against the object's own position, which is the finger plus the grab
    // offset, so the finger itself may be outside a zone that counts as reached.
    const Vec3 p = object().position();
    const std::string& tag = object().tag;
    // The blocks are tested in this order; a drop rule removes the handler, after which nothing else runs.
    if (tag == kScene1 && sceneOneRules(p)) return;
    if (tag == "Scene2_Item" && sceneTwoRules(p)) return;
    if (tag == kScene3 && sceneThreeRules(p)) return;
    // Last and without a result: these rules do not remove the handler, and nothing runs after
    // them when they destroy the spoon.
    if (tag == "Scene4_Item" && object().name() == "Spoon") sceneFourRules(p);
}

// The mixer out of the bowl or let go: the bowl's clip pauses, the blender (and in Scene One the mixing sound)
// stops, and the mixer shows its resting frame.
void Drag::mixerRests(std::string_view bowlClip, bool mixingSoundToo) {
    // Called on each drag step outside the mixing zone as well as on release, so it has to bear
    // repeating: the sounds are touched only while the blender is playing.
    pauseAnimation(find(bowlClip));
    if (kit::playing(find("Blender_S"))) {
        if (mixingSoundToo) kit::stop(find("Mixing"));
        kit::stop(find("Blender_S"));
    }
    kit::frame(&object(), "mixer");
}

// An ingredient in the bowl goes to its spot and the controller is told; true when the handler removed itself.
bool Drag::dropIngredient(Vec3 p) {
    const IngredientRules* in = orders_.ingredient;
    // Leaves everything as it was when there is no row or the item is not strictly inside the
    // bowl, so the caller can go on to its tool rules.
    if (!in || !orders_.bowl.contains(p)) return false;
    Object& item = object();
    const IngredientRules::Drop& d = in->drop;
    const eng::TweenOptions move = d.quick ? eng::TweenOptions{.time = 0.2, .ease = Ease::linear}
                                           : eng::TweenOptions{.time = 0.5, .ease = Ease::easeInOutBounce};
    if (d.quick) {
        // A quick row returns from this branch, so its drop.frame and drop.stopShake have no
        // effect.
        item.remove(this);
        eng::moveTo(&item, {.x = d.x, .y = d.y}, move);
        tell(in->message);
        return true;
    }
    // The shake is ended and the frame set before the move starts; the controller is told at the
    // start of the move, not when the item arrives.
    if (d.stopShake) eng::stopTweens(&item, eng::TweenKind::shake);
    if (!d.frame.empty()) kit::frame(&item, std::string(d.frame));
    eng::moveTo(&item, {.x = d.x, .y = d.y}, move);
    tell(in->message);
    item.remove(this);
    return true;
}

bool Drag::sceneOneRules(Vec3 p) {
    const std::string& name = object().name();
    if (dropIngredient(p)) return true;

    if (name == "mixer") {
        engine().destroy("Spoon");  // the child chose the mixer
        if (kScene1Mixer.contains(p)) {
            kit::burst(find("Bubble_particle"));
            kit::burst(find("Particle_Star"));
            // The fade counts drag steps, not seconds. A layer at alpha 1 reaches 0 after about 20
            // steps at 0.05, the slow layer after about 100 at 0.01.
            for (auto layer : orders_.layers) fade(find(layer), layer == kSlowLayer ? -0.01f : -0.05f);
            // Checked first so that the blender sound is not started again on each step; the
            // spoon's stirring sound gives way to it.
            if (!kit::playing(find("Blender_S"))) {
                kit::play(find("Blender_S"));
                kit::stop(find("Mixing"));
            }
            kit::frame(&object(), "mixer1");
            // Sent on each drag step inside the zone, not once per visit.
            tell("Mixing");
        } else {
            mixerRests("Bowl", true);
        }
    } else if (name == "Spoon") {
        // Mirrors the mixer branch: the first drag step with either tool removes the other one
        // from the scene.
        engine().destroy("mixer");
        if (kScene1Spoon.contains(p)) {
            kit::burst(find("Particle_Star1"));
            for (auto layer : orders_.layers) fade(find(layer), -0.05f);
            if (!kit::playing(find("Mixing"))) kit::play(find("Mixing"));
            tell("Mixing1");
        } else {
            pauseAnimation(find("Bowl"));
            if (kit::playing(find("Mixing"))) kit::stop(find("Mixing"));
        }
    }
    return false;
}

bool Drag::sceneTwoRules(Vec3 p) {
    const std::string& name = object().name();
    auto& gm = state::GameManager::of(engine());
    if (name == "Bowl") {
        engine().destroy("indicator");
        if (kScene2Bowl.contains(p)) {
            eng::moveTo(&object(), {.x = 0.4075f, .y = 1.6641f}, {.time = 0.5, .ease = Ease::easeInOutBounce});
            tell("Rotate_Bowl");
            object().remove(this);
            return true;
        }
    } else if (name == "mold") {
        // CheckIn selects the mold's phase. While it is false the mold is carried into
        // kScene2Bowl; once true, into kScene2MoldBack. Either drop removes this handler, so the
        // second phase needs a newly attached one.
        if (gm.CheckIn) {
            eng::log("Inture_condition");
            if (kScene2MoldBack.contains(p)) {
                if (auto* mold = find("mold")) {
                    mold->setLocalPosition({-3.759f, -0.9143f, 0});
                    mold->setLocalScale({0.5f, 0.5f, 0});
                }
                tell("Move_Back1");
                engine().destroy("indicator2");
                object().remove(this);
                return true;
            }
        } else {
            engine().destroy("indicator1");
            eng::log("Infalse_condition");
            if (kScene2Bowl.contains(p)) {
                // Kept in GameManager rather than in the handler, so the phase outlives the
                // removal below.
                gm.CheckIn = true;
                if (auto* mold = find("mold")) {
                    mold->setLocalScale({1, 1, 0});
                    eng::moveTo(mold, {.x = 0.8f, .y = 0.19f}, {.time = 0.5, .ease = Ease::easeInOutBounce});
                    mold->setLocalScale({0.85f, 0.7f, 0});
                }
                object().remove(this);
                tell("Move_Back");
                return true;
            }
        }
    }
    return false;
}

bool Drag::sceneThreeRules(Vec3 p) {
    if (dropIngredient(p)) return true;
    if (object().name() != "mixer") return false;

    if (kScene3Mixer.contains(p)) {
        kit::burst(find("Particle_Star"));
        kit::burst(find("Bubble_particle"));
        for (auto layer : orders_.layers) fade(find(layer), -0.075f);
        if (!kit::playing(find("Blender_S"))) kit::play(find("Blender_S"));
        auto* butter2 = find("butter2");
        // Tested after this step's fade. If butter2 is one of the layers and starts at alpha 1, it
        // goes 0.925, 0.85, 0.775, so the fruit changes on the third step. From then on the block
        // runs on each step in the zone.
        if (butter2 && butter2->sprite() && butter2->sprite()->color.a <= 0.8f) {
            if (auto* fruit = find("B_fruit")) {
                // The frame name ends in the number held by GameManager: i_isObj 2 gives "f-m2".
                kit::frame(fruit, "f-m" + std::to_string(state::GameManager::of(engine()).i_isObj));
                fruit->setLocalScale({1, 1, 0});
            }
            if (auto* pieces = find("Fruit")) {
                auto children = pieces->children();  // copy: destroying while walking
                for (auto* c : children) engine().destroy(c);
            }
            // Comes on top of any fade B_fruit already got as one of the layers.
            fade(find("B_fruit"), -0.075f);
        }
        kit::frame(&object(), "mixer1");
        tell("Mixing");
    } else {
        mixerRests("final_layer", false);
    }
    return false;
}

void Drag::sceneFourRules(Vec3 p) {
    engine().destroy("indicator");
    const int n = state::GameManager::of(engine()).i_isObj;
    // First phase: the spoon has to visit the cream bowl before the cake reacts. The return also
    // covers the step that takes the cream, so colouring starts on a later step.
    if (!InColor) {
        if (kScene4CreamBowl.contains(p)) {
            // The same number picks both frames, which keeps spoon and cake matching: 3 gives
            // "spoon3" and "cake3".
            kit::frame(find("color"), "spoon" + std::to_string(n));
            kit::frame(find("cake_color"), "cake" + std::to_string(n));
            if (auto* cream = find("cream")) cream->setLocalScale({1, 0.8f, 0});
            InColor = true;
        }
        return;
    }
    if (kScene4Cake.contains(p)) {
        kit::burst(find("Particle_Star"));
        // Colour passes from spoon to cake by 0.002 alpha a step; a cake starting at 0 needs about
        // 500 steps inside the zone.
        fade(find("color"), -0.002f);
        fade(find("cake_color"), 0.002f);
        // The cake's alpha is the progress counter. When it is full the spoon, which is the
        // dragged object, is destroyed and Next_Btn is shown by raising its scale.
        if (alphaOf(find("cake_color")) >= 1.f) {
            engine().destroy("Spoon");
            kit::play(find("Particle_Sound"));
            kit::burst(find("Particle_Star3"));
            kit::burst(find("Particle_Star4"));
            if (auto* next = find("Next_Btn")) next->setLocalScale({1, 1, 0});
        }
    }
}

void Drag::onRelease() {
    commonRelease();
    // Runs for a plain release; a completed drop has removed the handler, which keeps its object
    // at the drop spot.
    object().setPosition(state::GameManager::of(engine()).Position);

    // A wobble of 0 skips the whole block, so a release frame is shown only in a row that also
    // wobbles.
    if (const IngredientRules* in = orders_.ingredient; in && in->release.wobble != 0) {
        wobble(&object(), in->release.wobble);
        if (!in->release.frame.empty()) kit::frame(&object(), std::string(in->release.frame));
    }

    const std::string& name = object().name();
    const std::string& tag = object().tag;
    if (tag == kScene1) {
        if (name == "mixer") {
            mixerRests("Bowl", true);
        } else if (name == "Spoon") {
            pauseAnimation(find("Bowl"));
            // Both sounds are stopped only if the stirring sound is playing.
            if (kit::playing(find("Mixing"))) {
                kit::stop(find("Blender_S"));
                kit::stop(find("Mixing"));
            }
        }
    }
    if (tag == kScene3 && name == "mixer") {
        mixerRests("final_layer", false);
    }
}

}  // namespace behaviours
