// The ingredients of a making scene, one row each, in the order the player meets them (Scenes One and Three).
//
// A row holds everything about one ingredient: where it slides onto the table (landing), how the drag handler
// plays it (its drop spot over the bowl, its frames and wobbles; see behaviours/Drag.h), the wobble that invites
// the child to pick it up (invite), and how it pours. The controller lands every row, hands each row to the drag
// handler it attaches, and takes its tilt and pour messages from the rows (messagesOf), so nothing about an
// ingredient is written anywhere else.
//
// Pouring: the drop message (`tilt`, "Rotate_salt") rotates the ingredient in 0.2 s (easeOutBack) and its
// completion message (`pour`, "Move_salt") starts the row's steps, each a few actions followed by a wait: the pour
// begins, the bowl layer grows, the pour ends, the ingredient turns upright with a sparkle, the counters go up, it
// is destroyed and the next row is invited (its Drag and its wobble). A row without a tilt angle (the eggs) starts
// its steps on the drop message at once.
//
//   tilt(controller, table, item)   destroys the row's extra part first (the milk cap), then tilts the item
//   pour(controller, table, item, counters)
//                                   runs the row's steps; belongs to the controller (ends with it).
//                                   counters.count is raised by every row; sortingOrder (Scene One) gives the bowl
//                                   layers their drawing order and is raised where the table says; creamIn (Scene
//                                   Three) is set by the cream's last step. Leave a pointer null when the scene
//                                   has no such field.
//   An item that is not in the table does nothing (one error line in the log).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "behaviours/Drag.h"
#include "platform/engine/engine.h"
#include "platform/scene/tween.h"

namespace scenes {

// One thing a step does. Names are scene objects, found by name when the step runs (absent ones are skipped).
struct Action {
    enum Kind {
        playParticles, stopParticles,
        playSound, stopSound,
        playClip, stopClip,      // the object's frame animation (its default clip)
        showFrame,               // name's sprite shows `frame`
        layerOrder,              // name's sprite gets the drawing order sorting_order
        growLayer,               // scale name to (1, 1, z) after 0.2 s over `time`, linear
        popLayer,                // scale name to (1, 1) over `time`, spring
        shaker,                  // move the item to (x, y) in 0.5 s, easeInOutBounce, looping
        upright,                 // rotate the item to 0 in 0.3 s, linear
        sparkle,                 // the table's sparkle sound and burst
        adoptByBowl,             // name becomes a child of "Bowl", keeping its place on screen
        slideLocal,              // move name to the local (x, y) in 0.5 s with `ease`
        raiseCount, raiseOrder, setCreamIn,
        destroyItem,
        inviteNext,              // the next row gets its Drag and its wobble
    };
    Kind kind;
    std::string_view name{};  // "" = the row's item
    float x = 0, y = 0, z = 0;
    double time = 0;
    eng::Ease ease = eng::Ease::linear;
    std::string_view frame{};
};

struct Step {
    std::vector<Action> actions;
    double wait = 0;  // seconds of game time after the actions (the last step has none)
};

struct Landing {
    float x = 0, y = 0;  // on the table
    double delay = 0;    // the slide lasts the tween default of 1 s
};

struct Ingredient {
    std::string_view name;             // the scene object, "milk_Bottle"
    Landing landing{};
    behaviours::IngredientRules drag{};            // drag.message is the drop message, "Rotate_milk_Bottle"
    float invite = 0;                  // degrees of the wobble when it becomes the one to drag
    std::string_view pour{};           // the steps' message, "Move_milk_Bottle"
    std::optional<float> tilt{};       // degrees; none: the drop message starts the steps at once
    std::string_view removeFirst{};    // destroyed by the tilt before it rotates ("milk_Cap")
    std::vector<Step> steps{};
};

struct Table {
    behaviours::DragZone bowl;                     // where an ingredient is dropped
    std::string_view sparkleSound, sparkleParticles;
    std::vector<Ingredient> rows;      // in the player's order
    std::vector<std::string_view> layers{};  // every bowl layer the rows' steps name (what a tool mixes)
    const Ingredient* byName(std::string_view item) const;
    const Ingredient* after(const Ingredient& row) const;  // null after the last
};

const Table& sceneOnePours();
const Table& sceneThreePours();

struct Counters {
    int* count = nullptr;
    int* sortingOrder = nullptr;
    bool* creamIn = nullptr;
};

inline constexpr double kTiltTime = 0.2;
inline constexpr double kUprightTime = 0.3;
inline constexpr double kGrowDelay = 0.2;
inline constexpr double kShakerTime = 0.5;

// The orders for a tool (mixer, spoon) the controller attaches: itself and the bowl's layers.
behaviours::DragOrders toolOrders(eng::Behaviour& controller, const Table& table);
// Every row slides onto the table; the one that lands last tells the controller `landed` ("AddDrag").
void land(eng::Behaviour& controller, const Table& table, std::string_view landed);
// The row's object gets a Drag handed its row, and its inviting wobble. Returns the handler (null: no object).
behaviours::Drag* invite(eng::Behaviour& controller, const Table& table, const Ingredient& row);
void tilt(eng::Behaviour& controller, const Table& table, std::string_view item);
eng::Sequence pour(eng::Behaviour& controller, const Table& table, std::string_view item, Counters counters);

// One action, as a step runs it.
void run(eng::Behaviour& controller, const Table& table, const Ingredient& row, const Action& a, const Counters& c);

// The controller's messages(): its own listed first (the first listing of a name is the one that runs), then the
// tilt and pour message of every row; `counters` gives the controller's own counters.
template <class Controller>
eng::MessageTable messagesOf(eng::MessageTable own, const Table& table, Counters (*counters)(Controller&)) {
    eng::MessageTable out = std::move(own);
    for (const Ingredient& row : table.rows) {
        const std::string_view item = row.name;
        out.push_back({.name = row.drag.message, .invoke = [&table, item](eng::Behaviour& b, std::optional<int>) {
                           tilt(b, table, item);
                       }});
        out.push_back({.name = row.pour,
                       .isSequence = true,
                       .invoke = [&table, item, counters](eng::Behaviour& b, std::optional<int>) {
                           (void)pour(b, table, item, counters(static_cast<Controller&>(b)));
                       }});
    }
    return out;
}

}  // namespace scenes
