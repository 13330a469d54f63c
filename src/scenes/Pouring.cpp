/*
 * Plays the adding of ingredients to the bowl in two scenes from constant tables, one row per
 * ingredient. land slides the items in and messages the controller when the last has arrived;
 * invite makes one item draggable; tilt turns it and sends the row's pour message; pour then runs
 * the row's timed steps. A row's closing step usually holds inviteNext, which hands the turn to
 * the row below, so row order is playing order. The rows are pointed to, not copied, by drags and
 * running sequences, and progress lives in the caller's Counters.
 */
#include "scenes/Pouring.h"

#include <algorithm>
#include <string>

#include "platform/scene/kit.h"

namespace scenes {

namespace {

using A = Action;
using eng::Ease;
using Press = behaviours::IngredientRules::Press;
using Drop = behaviours::IngredientRules::Drop;
using Release = behaviours::IngredientRules::Release;

// Shorthands so that the tables below read like the steps of the game.
A particles(std::string_view n) { return {.kind = A::playParticles, .name = n}; }
A particlesOff(std::string_view n) { return {.kind = A::stopParticles, .name = n}; }
A sound(std::string_view n) { return {.kind = A::playSound, .name = n}; }
A soundOff(std::string_view n) { return {.kind = A::stopSound, .name = n}; }
// No name is given, so run applies it to the row's own item; the same holds for clipOff, frame,
// shaker, upright and destroy.
A clip() { return {.kind = A::playClip}; }
A clipOff() { return {.kind = A::stopClip}; }
A frame(std::string_view f) { return {.kind = A::showFrame, .frame = f}; }
// Gives the layer the sorting order as it stands when the step runs; only orderUp moves that
// number on.
A order(std::string_view layer) { return {.kind = A::layerOrder, .name = layer}; }
// Ends at scale 1 in x and y and at z in depth; time excludes kGrowDelay, which run adds in front.
A grow(std::string_view layer, float z, double time) { return {.kind = A::growLayer, .name = layer, .z = z, .time = time}; }
A pop(std::string_view layer) { return {.kind = A::popLayer, .name = layer, .time = 0.1}; }
A shaker(float x, float y) { return {.kind = A::shaker, .x = x, .y = y}; }
A upright() { return {.kind = A::upright}; }
A sparkle() { return {.kind = A::sparkle}; }
A adopt(std::string_view n) { return {.kind = A::adoptByBowl, .name = n}; }
// x and y are local to the parent, so a piece bound for the bowl must be adopted before it slides.
A slide(std::string_view n, float x, float y, Ease e) { return {.kind = A::slideLocal, .name = n, .x = x, .y = y, .ease = e}; }
A countUp() { return {.kind = A::raiseCount}; }
// Belongs after the row's order steps: raised earlier, the layer would take the number meant for
// the next one.
A orderUp() { return {.kind = A::raiseOrder}; }
A creamIn() { return {.kind = A::setCreamIn}; }
A destroy() { return {.kind = A::destroyItem}; }
A next() { return {.kind = A::inviteNext}; }

// An egg cracks where it lands: its layer takes the drawing order, the shell opens, the yolk pops in.
std::vector<Step> crack(std::string_view layer, std::vector<Action> last) {
    // The waits add up to 0.8 s before `last` runs: order at 0, shell at 0.2, second frame at 0.5,
    // yolk at 0.6. The yolk's pop takes 0.1 s, so it is over before the closing actions at 0.8.
    return {{{order(layer)}, 0.2},
            {{sound("Egg_S"), frame("egg3")}, 0.3},
            {{frame("egg1")}, 0.1},
            {{pop(layer)}, 0.2},
            {std::move(last)}};
}

// The bowl layers the rows' steps name, in the order they first appear.
void collectLayers(Table& t) {
    for (const auto& row : t.rows)
        for (const auto& step : row.steps)
            for (const auto& a : step.actions) {
                // These four kinds name something that ends up in the bowl; for the other kinds
                // the name is a sound, a particle object or empty, and must stay out of the list.
                bool layer = a.kind == A::layerOrder || a.kind == A::growLayer || a.kind == A::popLayer ||
                             a.kind == A::adoptByBowl;
                // A layer is often named twice, as "B_Water" is by order and grow in one step, but
                // is listed once. The linear search is enough for a list this short.
                if (layer && std::find(t.layers.begin(), t.layers.end(), a.name) == t.layers.end())
                    t.layers.push_back(a.name);
            }
}

// Steps are lettered A to F in the order they run; "nothing" cells are empty steps that still wait.
Table makeSceneOne() {
    // Rows stand in playing order, which is not landing order: "Flour" lands first, after 0.5 s,
    // though it is the fourth to be used. Each row raises the count once, 11 in all. The nine rows
    // that place a layer also raise the sorting order once, so each later ingredient is drawn with
    // a higher number; "sugar" and "salt" place none and leave it alone. "salt" closes the table
    // and so has no next().
    Table t{.bowl = {-2.09f, 0.43f, -0.83f, 1.38f}, .sparkleSound = "Particle_S", .sparkleParticles = "Particle1", .rows = {}};
    t.rows = {
        {.name = "Water_Bottle",
         .landing = {-2.5571f, -0.7154f, 3.1},
         .drag = {.press = {.frame = "water-bottle-without-cap"},
                  .drop = {.x = -2.3501f, .y = 0.6434f, .frame = "water-bottle-without-cap"},
                  .release = {.wobble = 4, .frame = "water-bottle-with-cap"},
                  .message = "Rotate_Water_Bottle"},
         .invite = 3, .pour = "Move_Water_Bottle", .tilt = -90,
         .steps = {{{}, 0.5},
                   {{clip(), sound("milk_S")}, 0.5},
                   {{order("B_Water"), grow("B_Water", 1, 2)}, 1},
                   {{}, 1},
                   {{clipOff(), soundOff("milk_S"), frame("water-bottle-after"), upright(), sparkle()}, 1},
                   {{countUp(), orderUp(), destroy(), next()}}}},
        {.name = "milk_Bottle",
         .landing = {-3.52f, -0.5825f, 2.8},
         .drag = {.press = {.frame = "milk-bottle-without-shadow"},
                  .drop = {.x = -2.1681f, .y = 1.04534f, .frame = "milk-bottle-without-shadow"},
                  .release = {.wobble = 4, .frame = "milk-bottle-without-shadow"},
                  .message = "Rotate_milk_Bottle"},
         .invite = 3, .pour = "Move_milk_Bottle", .tilt = -90, .removeFirst = "milk_Cap",
         .steps = {{{}, 0.5},
                   {{particles("milk_P"), sound("milk_S"), order("B_milk")}, 0.3},
                   {{grow("B_milk", 0, 2)}, 1},
                   {{particlesOff("milk_P"), soundOff("milk_S")}, 1},
                   {{sparkle(), upright()}, 0.2},
                   {{countUp(), orderUp(), destroy(), next()}}}},
        {.name = "Vanilla",
         .landing = {2.2637f, -1.0192f, 2.4},
         .drag = {.drop = {.x = 0.2f, .y = 1.53f}, .release = {.wobble = 5}, .message = "Rotate_Vanilla"},
         .invite = 5, .pour = "Move_Vanilla", .tilt = 60,
         .steps = {{{}, 0.5},
                   {{particles("Vanilla_P"), sound("milk_S")}, 0.3},
                   {{order("B_Vanilla"), grow("B_Vanilla", 0, 2)}, 1},
                   {{particlesOff("Vanilla_P"), soundOff("milk_S")}, 1},
                   {{upright(), sparkle()}, 0.2},
                   {{countUp(), orderUp(), destroy(), next()}}}},
        {.name = "Flour",
         .landing = {2.33f, 0.8361f, 0.5},
         .drag = {.press = {.stopShake = false, .frame = "flour-with-shadow"},
                  .drop = {.x = 0.567f, .y = 2.115f, .frame = "flour"},
                  .release = {.wobble = 5, .frame = "flour-with-shadow"},
                  .message = "Rotate_Flour"},
         .invite = 5, .pour = "Move_Flour", .tilt = 50,
         .steps = {{{}, 0.5},
                   {{particles("Flour_P"), sound("Flour_S")}, 0.3},
                   {{order("B_flour"), grow("B_flour", 0, 2)}, 1},
                   {{particlesOff("Flour_P"), soundOff("Flour_S")}, 1},
                   {{upright(), sparkle()}, 0.2},
                   {{countUp(), orderUp(), destroy(), next()}}}},
        {.name = "cream_B",
         .landing = {3.5937f, -0.5809f, 1.6},
         .drag = {.drop = {.x = 0.3086f, .y = 2.1646f}, .release = {.wobble = 4}, .message = "Rotate_Cream"},
         .invite = 4, .pour = "Move_Cream", .tilt = 50,
         .steps = {{{}, 0.5},
                   {{particles("cream_P"), clip(), grow("B_cream", 0, 1.5), sound("Flour_S")}, 0.5},
                   {{order("B_cream")}, 1},
                   {{particlesOff("cream_P"), clipOff(), soundOff("Flour_S")}, 1},
                   {{upright(), sparkle()}, 0.2},
                   {{countUp(), orderUp(), destroy(), next()}}}},
        {.name = "plate",
         .landing = {1.388f, -0.7486f, 1.3},
         .drag = {.drop = {.x = 0.2f, .y = 1.53f}, .release = {.wobble = 10}, .message = "Rotate_plate"},
         .invite = 3, .pour = "Move_Butter", .tilt = 20,
         .steps = {{{}, 0.5},
                   {{adopt("butter3"), adopt("butter2"), slide("butter3", -0.53f, 0.07f, Ease::linear)}, 1},
                   {{slide("butter2", -0.4819f, 0.3235f, Ease::linear)}, 0.5},
                   {{}, 0.5},
                   {{upright(), order("butter3"), order("butter2"), sparkle()}, 0.2},
                   {{countUp(), orderUp(), destroy(), next()}}}},
        {.name = "Egg2",
         .landing = {-3.0685f, 0.65205f, 1.0},
         .drag = {.drop = {.x = -0.8136f, .y = 1.4518f, .quick = true}, .message = "EggAdding1"},
         .invite = 5, .pour = "WaitEgg1",
         .steps = crack("B_egg1", {sparkle(), countUp(), orderUp(), destroy(), next()})},
        {.name = "Egg1",
         .landing = {-2.782f, 0.6838f, 0.7},
         .drag = {.drop = {.x = -0.8136f, .y = 1.4518f, .quick = true}, .release = {.wobble = 10}, .message = "EggAdding"},
         .invite = 8, .pour = "WaitEgg",
         .steps = crack("B_egg", {countUp(), orderUp(), destroy(), sparkle(), next()})},
        {.name = "Baking_pow",
         .landing = {-3.7537f, 0.89284f, 2.0},
         .drag = {.drop = {.x = -0.7888f, .y = 1.41f}, .release = {.wobble = 4}, .message = "Rotate_Baking_pow"},
         .invite = 8, .pour = "Move_Baking_pow", .tilt = 180,
         .steps = {{{}, 0.5},
                   {{shaker(-0.788f, 1.75f), particles("Baking_P"), sound("salt_S"), order("B_baking")}, 0.3},
                   {{grow("B_baking", 0, 2)}, 1},
                   {{soundOff("salt_S")}, 1},
                   {{particlesOff("Baking_P")}, 0.5},  // the tin is never turned upright
                   {{countUp(), orderUp(), destroy(), sparkle(), next()}}}},
        {.name = "sugar",
         .landing = {4.3142f, 0.67185f, 2.0},
         .drag = {.drop = {.x = -0.742f, .y = 1.2687f}, .release = {.wobble = 10}, .message = "Rotate_sugar"},
         .invite = 6, .pour = "Move_sugar", .tilt = 180,
         .steps = {{{}, 0.5},
                   {{shaker(-0.742f, 1.41f), particles("sugar_P"), sound("salt_S")}, 0.3},
                   {{}, 1},
                   {{particlesOff("sugar_P"), soundOff("salt_S")}, 1},
                   {{upright()}, 0.2},
                   {{countUp(), destroy(), sparkle(), next()}}}},
        {.name = "salt",
         .landing = {3.758f, 0.6555f, 1.5},
         .drag = {.drop = {.x = -0.742f, .y = 1.2687f}, .release = {.wobble = 10}, .message = "Rotate_salt"},
         .invite = 8, .pour = "Move_salt", .tilt = 180,
         .steps = {{{}, 0.5},
                   {{shaker(-0.742f, 1.41f), particles("salt_P"), sound("salt_S")}, 0.3},
                   {{}, 1},
                   {{particlesOff("salt_P"), soundOff("salt_S")}, 1},
                   {{upright()}, 0.2},
                   {{sparkle(), countUp(), destroy()}}}},
    };
    // The layers are still empty here; sceneOnePours collects them before the table becomes
    // constant.
    return t;
}

Table makeSceneThree() {
    // No row here sets or raises the sorting order, so the layer list comes from the grow and
    // adopt actions alone. The count rises by 7 over the table. "cream_B" sets the creamIn flag
    // before it invites "plate", so the flag already holds when the next drag can begin. "sugar"
    // is the last row and invites nobody.
    Table t{.bowl = {-2.71f, 0.42f, -1.78f, 1.16f}, .sparkleSound = "Particle_Sound", .sparkleParticles = "Particle1", .rows = {}};
    t.rows = {
        {.name = "Water_Bottle",
         .landing = {-3.1117f, -1.2687f, 2.8},
         .drag = {.press = {.frame = "water-bottle-without-cap"},
                  .drop = {.x = -2.38821f, .y = -0.0821f, .frame = "water-bottle-without-cap", .stopShake = false},
                  .release = {.wobble = 4, .frame = "water-bottle-with-cap"},
                  .message = "Rotate_Water_Bottle"},
         .invite = 5, .pour = "Move_Water_Bottle", .tilt = -90,
         .steps = {{{}, 0.5},
                   {{clip(), sound("milk_S")}, 0.5},
                   {{grow("B_Water", 1, 2)}, 1},
                   {{}, 1},
                   {{clipOff(), soundOff("milk_S"), frame("water-bottle-after"), upright()}, 1},
                   {{countUp(), destroy(), sparkle(), next()}}}},
        {.name = "milk_Bottle",
         .landing = {-4.1012f, -1.2446f, 3.1},
         .drag = {.press = {.frame = "milk-bottle-without-shadow"},
                  .drop = {.x = -2.5306f, .y = 0.1178f, .frame = "milk-bottle-without-shadow"},
                  .release = {.wobble = 4, .frame = "milk-bottle-without-shadow"},
                  .message = "Rotate_milk_Bottle"},
         .invite = 5, .pour = "Move_milk_Bottle", .tilt = -90, .removeFirst = "milk_Cap",
         .steps = {{{}, 0.5},
                   {{particles("milk_P"), sound("milk_S")}, 0.3},
                   {{grow("B_milk", 0, 2)}, 1},
                   {{particlesOff("milk_P"), soundOff("milk_S")}, 1},
                   {{upright()}, 0.2},
                   {{countUp(), destroy(), sparkle(), next()}}}},
        {.name = "Vanilla",
         .landing = {0.7531f, -1.7125f, 1.4},
         .drag = {.drop = {.x = -0.2301f, .y = 0.0758f}, .release = {.wobble = 5}, .message = "Rotate_Vanilla"},
         .invite = 5, .pour = "Move_Vanilla", .tilt = 60,
         .steps = {{{}, 0.5},
                   {{particles("Vanilla_P"), clip(), sound("milk_S")}, 0.3},
                   {{grow("B_Vanilla", 0, 2)}, 1},
                   {{particlesOff("Vanilla_P"), soundOff("milk_S")}, 1},  // its animation keeps running
                   {{upright()}, 0.2},
                   {{countUp(), destroy(), sparkle(), next()}}}},
        {.name = "cream_B",
         .landing = {2.2071f, -1.3423f, 0.6},
         .drag = {.drop = {.x = -0.1723f, .y = 0.92926f}, .release = {.wobble = 4}, .message = "Rotate_Cream"},
         .invite = 5, .pour = "Move_Cream", .tilt = 50,
         .steps = {{{}, 0.5},
                   {{particles("cream_P"), clip(), sound("Flour_S")}, 0.5},
                   {{grow("B_cream", 0, 1.5)}, 1},
                   {{particlesOff("cream_P"), clipOff(), soundOff("Flour_S")}, 1},
                   {{upright()}, 0.2},
                   {{countUp(), destroy(), sparkle(), creamIn(), next()}}}},
        {.name = "plate",
         .landing = {1.2692f, -0.2282f, 0.3},
         .drag = {.drop = {.x = -0.2388f, .y = 0.5486f}, .release = {.wobble = 10}, .message = "Rotate_plate"},
         .invite = 5, .pour = "Move_Butter", .tilt = 20,
         .steps = {{{}, 0.5},
                   {{adopt("butter3"), adopt("butter2"), slide("butter3", -0.53f, 0.07f, Ease::easeOutBounce)}, 1},
                   {{slide("butter2", -0.27f, 0.24f, Ease::easeOutBounce)}, 1},
                   {{upright()}, 0.2},
                   {{countUp(), destroy(), sparkle(), next()}}}},
        {.name = "salt",
         .landing = {-3.199f, -0.0093f, 1.5},
         .drag = {.drop = {.x = -1.1336f, .y = 0.7542f}, .release = {.wobble = 10}, .message = "Rotate_salt"},
         .invite = 8, .pour = "Move_salt", .tilt = 180,
         .steps = {{{}, 0.5},
                   {{shaker(-1.1336f, 1.1f), particles("salt_P"), sound("salt_S")}, 0.3},
                   {{}, 1},
                   {{particlesOff("salt_P"), soundOff("salt_S")}, 1},
                   {{upright()}, 0.2},
                   {{countUp(), destroy(), sparkle(), next()}}}},
        {.name = "sugar",
         .landing = {-3.8201f, 0.0494f, 2.0},
         .drag = {.drop = {.x = -1.1336f, .y = 0.7542f}, .release = {.wobble = 10}, .message = "Rotate_sugar"},
         .invite = 8, .pour = "Move_sugar", .tilt = 180,
         .steps = {{{}, 0.5},
                   {{shaker(-1.1336f, 1.1f), particles("sugar_P"), sound("salt_S")}, 0.3},
                   {{}, 1},
                   {{particlesOff("sugar_P"), soundOff("salt_S")}, 1},
                   {{upright()}, 0.2},
                   {{countUp(), destroy(), sparkle()}}}},
    };
    return t;
}

// A coroutine that outlives the call that made it. It keeps the controller by reference and the
// table and row by pointer, so all three must live until the last step, as must whatever the
// Counters point to; the Counters themselves are copied.
eng::Sequence runSteps(eng::Behaviour& controller, const Table* table, const Ingredient* row, Counters c) {
    for (const Step& step : row->steps) {
        // A step's actions start together, and tweens are not waited for. In scene one's
        // "Water_Bottle" row the grow starts at 1 s and lasts 2 s plus kGrowDelay, while the steps
        // at 2 s and 3 s go on regardless.
        for (const Action& a : step.actions) run(controller, *table, *row, a, c);
        // The wait comes after the actions, so an empty step is a pure pause, and a step with a
        // wait of zero runs on without giving up the frame.
        if (step.wait > 0) co_await eng::seconds(step.wait);
    }
}

// Null for an unknown item, after logging it; tilt and pour both give up quietly on that.
const Ingredient* rowOf(const Table& table, std::string_view item) {
    const Ingredient* row = table.byName(item);
    if (!row) eng::Log::error("pouring: no member for \"" + std::string(item) + "\"");
    return row;
}

}  // namespace

const Table& sceneOnePours() {
    // Built on the first call and never changed or moved afterwards. Others depend on that: drags
    // keep the address of a row's drag data, running sequences keep row pointers, and Table::after
    // compares addresses.
    static const Table t = [] {
        Table x = makeSceneOne();
        // Must run before the table is returned, since toolOrders hands out these layers.
        collectLayers(x);
        return x;
    }();
    return t;
}
const Table& sceneThreePours() {
    // Same lifetime rule as scene one's table: one instance, with row addresses that stay good
    // until the program ends.
    static const Table t = [] {
        Table x = makeSceneThree();
        collectLayers(x);
        return x;
    }();
    return t;
}

// Orders for a drag that belongs to no row: unlike invite, it names the bowl layers but neither an
// ingredient nor a bowl area.
behaviours::DragOrders toolOrders(eng::Behaviour& controller, const Table& table) {
    return {.controller = &controller.object(), .layers = table.layers};
}

// Exact, case-sensitive match, null when there is none. The pointer leads into rows, so it is good
// only while the table lives and its rows are not changed.
const Ingredient* Table::byName(std::string_view item) const {
    for (const auto& row : rows)
        if (row.name == item) return &row;
    return nullptr;
}

// Finds the row by address, not by name: it must be an element of this very table, and a copy of a
// row gives null.
const Ingredient* Table::after(const Ingredient& row) const {
    // Stops one short of the end, so the last row yields null, which ends the chain of
    // invitations. Writing i + 1 < size() instead of i < size() - 1 also keeps an empty table from
    // wrapping round.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (&rows[i] == &row) return &rows[i + 1];
    return nullptr;
}

// Starts all the slides at once and lets their delays spread them out. The `landed` message goes
// to the controller a single time, when the slide with the longest delay ends; a table without
// rows sends none.
void land(eng::Behaviour& controller, const Table& table, std::string_view landed) {
    const eng::TweenOptions slide{.ease = Ease::easeInBack};  // no time named: the tween default of 1 s
    const Ingredient* last = nullptr;
    // All slides last equally long, so the greatest delay finishes last: "Water_Bottle" at 3.1 in
    // scene one, "milk_Bottle" at 3.1 in scene three. With >= the later row wins a tie, so exactly
    // one row is chosen.
    for (const auto& row : table.rows)
        if (!last || row.landing.delay >= last->landing.delay) last = &row;
    for (const auto& row : table.rows) {
        // A fresh copy for each row; otherwise the completion message set for the last row would
        // stay on for the rows after it.
        eng::TweenOptions opt = slide;
        opt.delay = row.landing.delay;
        if (&row == last) {
            opt.onComplete = std::string(landed);
            opt.onCompleteTarget = &controller.object();
        }
        eng::moveTo(controller.find(row.name), {.x = row.landing.x, .y = row.landing.y}, opt);
    }
}

// Hands the turn to one item. The drag is given the address of row.drag, so the row must come from
// a table that outlives the drag, not from a temporary copy.
behaviours::Drag* invite(eng::Behaviour& controller, const Table& table, const Ingredient& row) {
    eng::Object* o = controller.find(row.name);
    auto* d =
        behaviours::Drag::attach(o, {.controller = &controller.object(), .ingredient = &row.drag, .bowl = table.bowl});
    // Uses the row's invite value, which is separate from the wobble on release: "Water_Bottle" in
    // scene one has 3 here and 4 there.
    behaviours::Drag::wobble(o, row.invite);
    return d;
}

// The stage between drop and pour. It pours nothing itself: it sends the row's pour message to the
// controller, at once or when the rotation is done.
void tilt(eng::Behaviour& controller, const Table& table, std::string_view item) {
    const Ingredient* row = rowOf(table, item);
    if (!row) return;
    // Tests whether a tilt is set, not whether it is zero. The two eggs have none, so their
    // message goes out directly and they crack without turning.
    if (!row->tilt) {
        controller.object().send(row->pour);
        return;
    }
    // Only the "milk_Bottle" rows name something here: "milk_Cap" has to be gone before the bottle
    // starts to turn.
    if (!row->removeFirst.empty()) controller.engine().destroy(row->removeFirst);
    // The pour message hangs on the end of this rotation, so the steps cannot start while the item
    // is still turning.
    if (auto* o = controller.find(row->name))
        eng::rotateTo(o, *row->tilt,
                      {.time = kTiltTime, .ease = Ease::easeOutBack, .onComplete = std::string(row->pour),
                       .onCompleteTarget = &controller.object()});
}

// Not a coroutine itself: it looks the row up at once and passes on only pointers, so the text
// behind `item` need not outlive the call. An unknown item gives an empty sequence. The table must
// outlive the sequence, which the two static tables do.
eng::Sequence pour(eng::Behaviour& controller, const Table& table, std::string_view item, Counters counters) {
    const Ingredient* row = rowOf(table, item);
    if (!row) return {};
    return runSteps(controller, &table, row, counters);
}

// Carries out one action without waiting for it. Each pointer in the Counters may be null, in
// which case the actions that use it do nothing; that lets a scene leave out the counters it has
// no use for.
void run(eng::Behaviour& controller, const Table& table, const Ingredient& row, const Action& a, const Counters& c) {
    auto& e = controller.engine();
    // An empty name means the row's own item. The result can be null, so the cases below that use
    // the object directly check it first.
    eng::Object* o = controller.find(a.name.empty() ? row.name : a.name);
    switch (a.kind) {
        case A::playParticles: kit::burst(o); break;
        case A::stopParticles: kit::halt(o); break;
        case A::playSound: kit::play(o); break;
        case A::stopSound: kit::stop(o); break;
        case A::playClip:
            if (o && o->animator()) o->animator()->play();
            break;
        case A::stopClip:
            if (o && o->animator()) o->animator()->stop();
            break;
        case A::showFrame: kit::frame(o, std::string(a.frame)); break;
        case A::layerOrder:
            // Reads the number without raising it, so two layers in one step share it, as
            // "butter3" and "butter2" do in scene one.
            if (c.sortingOrder) kit::order(o, *c.sortingOrder);
            break;
        case A::growLayer:
            // The x and y targets are fixed at 1 while z comes from the table: 1 for "B_Water", 0
            // for the other layers.
            if (o) eng::scaleTo(o, {.x = 1, .y = 1, .z = a.z}, {.time = a.time, .delay = kGrowDelay, .ease = Ease::linear});
            break;
        case A::popLayer:
            if (o) eng::scaleTo(o, {.x = 1, .y = 1}, {.time = a.time, .ease = Ease::spring});
            break;
        case A::shaker:
            // Loops with no end of its own, and no action stops it; the rows that use it finish by
            // destroying the item. Scene one's "sugar" shakes from 0.5 s until it is destroyed at
            // 3.0 s.
            if (o) eng::moveTo(o, {.x = a.x, .y = a.y}, {.time = kShakerTime, .ease = Ease::easeInOutBounce, .loop = eng::Loop::loop});
            break;
        case A::upright:
            // Turns back to 0 whatever the row's tilt was, so it serves -90 and 180 alike.
            if (o) eng::rotateTo(o, 0, {.time = kUprightTime, .ease = Ease::linear});
            break;
        case A::sparkle:
            // Sound and particles come from the table, not from the action, since the two scenes
            // name their sound differently.
            kit::play(controller.find(table.sparkleSound));
            kit::burst(controller.find(table.sparkleParticles));
            break;
        case A::adoptByBowl:
            // Takes the butter from wherever it hung and puts it under the bowl, so that
            // destroying "plate" in the row's last step does not take it along.
            if (auto* bowl = controller.find("Bowl"); o && bowl) o->setParent(bowl, true);
            break;
        case A::slideLocal:
            // Always 0.5 s, which is no longer than the wait of any step that slides, so a piece
            // is at rest before the next step starts.
            if (o) eng::moveTo(o, {.x = a.x, .y = a.y}, {.time = 0.5, .ease = a.ease, .local = true});
            break;
        case A::raiseCount:
            if (c.count) ++*c.count;
            break;
        case A::raiseOrder:
            // Moves on the number for the next layer; layers already placed keep theirs.
            if (c.sortingOrder) ++*c.sortingOrder;
            break;
        case A::setCreamIn:
            if (c.creamIn) *c.creamIn = true;
            break;
        case A::destroyItem:
            // Actions listed after this one still work: sparkle and next look up other objects by
            // name, and the row is table data that does not go away with the item.
            if (o) e.destroy(o);
            break;
        case A::inviteNext:
            // Relies on `row` being the table's own element, as pour passes it. After the last row
            // there is no next one and nothing happens; the returned drag is not needed here.
            if (const Ingredient* next = table.after(row)) invite(controller, table, *next);
            break;
    }
}

}  // namespace scenes
