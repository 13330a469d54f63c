// The pouring family: how an ingredient tilts over the bowl and pours, in Scenes One and Three.
//
// Every member has the same shape: a tilt (the Rotate_ message) rotates the ingredient in 0.2 s (easeOutBack)
// and its completion message starts the member's step sequence (Move_...), a list of steps, each a few actions
// followed by a wait: the pour begins, the bowl layer grows, the pour ends, the ingredient turns upright with a
// sparkle, the counters go up, it is destroyed and the next ingredient gets its Drag and its wobble. The members
// differ only in values, so each scene's members are one table (pouring::sceneOne(), pouring::sceneThree()).
//
// Using it from a controller (Scene Three, for example):
//
//   #include "scenes/Pouring.h"
//   void SceneThree::Rotate_salt() { pouring::tilt(*this, pouring::sceneThree(), "salt"); }
//   eng::Sequence SceneThree::Move_salt() {
//       return pouring::pour(*this, pouring::sceneThree(), "salt", {.count = &count, .creamIn = &CreamIn});
//   }
//
//   tilt(controller, family, item)   destroys the member's extra part first (the milk cap), then rotates the
//                                    item to its tilt angle with the completion message sent to the
//                                    controller's own object.
//   pour(controller, family, item, counters)
//                                    runs the member's steps; belongs to the controller (ends with it).
//                                    counters.count is raised by every member; sortingOrder (Scene One) gives
//                                    the bowl layers their drawing order and is raised where the table says;
//                                    creamIn (Scene Three) is set by the cream's last step. Leave a pointer
//                                    null when the scene has no such field.
//   An item that is not in the family does nothing (one error line in the log).
//
// Scene Three's table is here already: sceneThree() (salt before sugar, no flour, eggs or baking powder; the
// sparkle is "Particle_Sound" + "Particle1" and comes after the destroy).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

namespace pouring {

// One thing a step does. Names are scene objects, found by name when the step runs (absent ones are skipped).
struct Action {
    enum Kind {
        playParticles, stopParticles,
        playSound, stopSound,
        playClip, stopClip,      // the object's frame animation (its default clip)
        showFrame,               // name's sprite shows `frame`
        layerOrder,              // name's sprite gets the drawing order sorting_order
        growLayer,               // scale name to (1, 1, z) after 0.2 s over `time`, linear
        shaker,                  // move the item to (x, y) in 0.5 s, easeInOutBounce, looping
        upright,                 // rotate the item to 0 in 0.3 s, linear
        sparkle,                 // the family's sparkle sound and burst
        adoptByBowl,             // name becomes a child of "Bowl", keeping its place on screen
        slideLocal,              // move name to the local (x, y) in 0.5 s with `ease`
        raiseCount, raiseOrder, setCreamIn,
        destroyItem,
        wobbleNext,              // attach Drag to name and start its wobble of `z` degrees
    };
    Kind kind;
    std::string_view name{};  // "" = the member's item
    float x = 0, y = 0, z = 0;
    double time = 0;
    eng::Ease ease = eng::Ease::linear;
    std::string_view frame{};
};

struct Step {
    std::vector<Action> actions;
    double wait = 0;  // seconds of game time after the actions (the last step has none)
};

struct Member {
    std::string_view item;       // "milk_Bottle"
    std::string_view tilt;       // "Rotate_milk_Bottle"
    std::string_view sequence;   // "Move_milk_Bottle": the tilt's completion message
    float tiltZ = 0;             // degrees
    std::string_view removeFirst{};  // destroyed by the tilt before it rotates ("milk_Cap")
    std::vector<Step> steps;
    double totalWait() const;
};

struct Family {
    std::string_view sparkleSound;
    std::string_view sparkleParticles;
    std::vector<Member> members;
    const Member* byItem(std::string_view item) const;
};

const Family& sceneOne();
const Family& sceneThree();

struct Counters {
    int* count = nullptr;
    int* sortingOrder = nullptr;
    bool* creamIn = nullptr;
};

inline constexpr double kTiltTime = 0.2;
inline constexpr double kUprightTime = 0.3;
inline constexpr double kGrowDelay = 0.2;
inline constexpr double kShakerTime = 0.5;
inline constexpr double kWobbleTime = 0.7;

void tilt(eng::Behaviour& controller, const Family& family, std::string_view item);
eng::Sequence pour(eng::Behaviour& controller, const Family& family, std::string_view item, Counters counters);

// One action, as a step runs it (exposed for tests and for controllers that share a single action).
void run(eng::Behaviour& controller, const Family& family, const Member& m, const Action& a, const Counters& c);

}  // namespace pouring
