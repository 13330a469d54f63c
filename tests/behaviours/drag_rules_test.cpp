// The drag handler on small fixture scenes (tests/fixtures/drag): following the finger, the return on release,
// the strict zones, and the drop, mixing and colouring rules of Scenes One to Four.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "behaviours/Drag.h"
#include "platform/engine/engine.h"
#include "platform/scene/tween.h"
#include "scenes/Pouring.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

// Stands in for a scene controller: records the messages the handler sends it.
std::vector<std::string> g_calls;

// The handler reaches its controller by message name, so the probe answers to the names that the
// scene controllers use. Each call only adds its own name to g_calls, where tests can check both
// the number of calls and their order.
class DragProbe : public eng::Behaviour {
    DC_BEHAVIOUR(DragProbe)
public:
// The name is recorded with #M, so the text in g_calls is the method's own name.
#define PROBE(M) \
    void M() { g_calls.push_back(#M); }
    PROBE(Rotate_Flour) PROBE(Rotate_Cream) PROBE(Rotate_Water_Bottle) PROBE(Rotate_salt) PROBE(Rotate_sugar)
    PROBE(Rotate_Baking_pow) PROBE(Rotate_milk_Bottle) PROBE(Rotate_Vanilla) PROBE(Rotate_plate) PROBE(EggAdding)
    PROBE(EggAdding1) PROBE(Mixing) PROBE(Mixing1) PROBE(Rotate_Bowl) PROBE(Move_Back) PROBE(Move_Back1)
#undef PROBE
    const eng::MessageTable& messages() const override {
        // Maps each message text to its method. The table is static, so all probes share one copy
        // built on first use. A new PROBE needs an entry here as well before it can be reached by
        // name.
        static const eng::MessageTable t{
            eng::method<&DragProbe::Rotate_Flour>("Rotate_Flour"),
            eng::method<&DragProbe::Rotate_Cream>("Rotate_Cream"),
            eng::method<&DragProbe::Rotate_Water_Bottle>("Rotate_Water_Bottle"),
            eng::method<&DragProbe::Rotate_salt>("Rotate_salt"),
            eng::method<&DragProbe::Rotate_sugar>("Rotate_sugar"),
            eng::method<&DragProbe::Rotate_Baking_pow>("Rotate_Baking_pow"),
            eng::method<&DragProbe::Rotate_milk_Bottle>("Rotate_milk_Bottle"),
            eng::method<&DragProbe::Rotate_Vanilla>("Rotate_Vanilla"),
            eng::method<&DragProbe::Rotate_plate>("Rotate_plate"),
            eng::method<&DragProbe::EggAdding>("EggAdding"),
            eng::method<&DragProbe::EggAdding1>("EggAdding1"),
            eng::method<&DragProbe::Mixing>("Mixing"),
            eng::method<&DragProbe::Mixing1>("Mixing1"),
            eng::method<&DragProbe::Rotate_Bowl>("Rotate_Bowl"),
            eng::method<&DragProbe::Move_Back>("Move_Back"),
            eng::method<&DragProbe::Move_Back1>("Move_Back1"),
        };
        return t;
    }
};
DC_REGISTER_BEHAVIOUR(DragProbe);

std::filesystem::path fixtures() { return std::filesystem::path(DOLLCAKE_TESTS_DIR) / "fixtures" / "drag"; }

// Gives each test its own engine on the drag fixtures, and helpers that speak in object names and
// world coordinates. Tests call open first, then drive one finger with grab, moveTo and release.
class DragTest : public ::testing::Test {
protected:
    testsupport::TestEngine t{fixtures()};
    // The order matters. The game state is started before the scene opens, the global log and call
    // list are emptied so that nothing from an earlier test is counted, and the orders are handed
    // over before the first step runs the handlers.
    void open(const char* scene) {
        state::GameManager::startOn(t.e());
        eng::Log::clear();
        g_calls.clear();
        ASSERT_TRUE(t.open(scene));
        handOver();
        t.step();
    }
    // The fixtures attach Drag in scene data; hand each one what its scene's controller would.
    void handOver() {
        // Works out the orders from each object's tag. Objects without a Drag are skipped; a tag
        // with no pouring table leaves the ingredient null, the bowl at its default and the layers
        // empty.
        for (auto* o : t->allObjects()) {
            auto* d = o->get<behaviours::Drag>();
            if (!d) continue;
            const scenes::Table* table = o->tag == "Scene1_Item"   ? &scenes::sceneOnePours()
                                          : o->tag == "Scene3_Item" ? &scenes::sceneThreePours()
                                                                    : nullptr;
            // A tagged object whose name has no row in the table also gets a null ingredient, but
            // still receives the bowl and the layers.
            const scenes::Ingredient* row = table ? table->byName(o->name()) : nullptr;
            eng::Object* controller = o->tag == "Scene1_Item"   ? t->find("Scene_1")
                                      : o->tag == "Scene2_Item" ? t->find("Scene_2")
                                      : o->tag == "Scene3_Item" ? t->find("Scene_3")
                                                                : nullptr;
            // The ingredient pointer and the layers span refer to the scene's own table; nothing
            // in that table is copied here.
            d->handOver({.controller = controller,
                         .ingredient = row ? &row->drag : nullptr,
                         .bowl = table ? table->bowl : behaviours::DragZone{},
                         .layers = table ? std::span<const std::string_view>(table->layers)
                                         : std::span<const std::string_view>{}});
        }
    }
    eng::Object* obj(const char* name) { return t->find(name); }
    eng::Vec3 pos(const char* name) { return obj(name)->position(); }
    float alpha(const char* name) { return obj(name)->sprite()->color.a; }
    // False both when the object is gone and when it has lost its Drag. The handler takes the
    // component off after a successful drop, so this is how tests see that a drop was accepted.
    bool draggable(const char* name) { return obj(name) && obj(name)->get<behaviours::Drag>() != nullptr; }
    // Press on the object's centre and carry it so that its centre ends at (x, y), one step per call.
    void grab(const char* name) {
        // Pressing the exact centre makes the grab offset zero, so the coordinates given to moveTo
        // later are also where the object's centre goes.
        auto p = pos(name);
        t.press(p.x, p.y);
    }
    int calls(const std::string& m) { return int(std::count(g_calls.begin(), g_calls.end(), m)); }
};

// Reads the position once and compares x and y within 0.002; z is not checked. The do-while makes
// the macro a single statement, and #o puts the object's expression in the failure text.
#define EXPECT_AT(o, X, Y)                      \
    do {                                        \
        auto q_ = (o)->position();              \
        EXPECT_NEAR(q_.x, (X), 2e-3) << #o;     \
        EXPECT_NEAR(q_.y, (Y), 2e-3) << #o;     \
    } while (0)

// ---- zones --------------------------------------------------------------------------------------------------

TEST(DragZones, BoundsAreStrict) {
    using namespace behaviours;
    // Checks that a point lying exactly on a bound is outside, for each zone in the list.
    // nextafter gives the closest float on the inner side, which must already be inside, so no
    // tolerance can hide in the comparison.
    for (const DragZone& z : {scenes::sceneOnePours().bowl, kScene1Mixer, kScene1Spoon, kScene2Bowl, kScene2MoldBack,
                              scenes::sceneThreePours().bowl, kScene3Mixer, kScene4CreamBowl, kScene4Cake}) {
        // While one axis is tested the other stays in the middle, so only the bound under test can
        // decide the result.
        const float cx = (z.xMin + z.xMax) / 2, cy = (z.yMin + z.yMax) / 2;
        EXPECT_TRUE(z.contains({cx, cy, 0}));
        EXPECT_FALSE(z.contains({z.xMin, cy, 0}));
        EXPECT_FALSE(z.contains({z.xMax, cy, 0}));
        EXPECT_FALSE(z.contains({cx, z.yMin, 0}));
        EXPECT_FALSE(z.contains({cx, z.yMax, 0}));
        EXPECT_TRUE(z.contains({std::nextafter(z.xMin, z.xMax), cy, 0}));
        EXPECT_TRUE(z.contains({std::nextafter(z.xMax, z.xMin), cy, 0}));
        EXPECT_TRUE(z.contains({cx, std::nextafter(z.yMin, z.yMax), 0}));
        EXPECT_TRUE(z.contains({cx, std::nextafter(z.yMax, z.yMin), 0}));
    }
}

// ---- following, events, release ------------------------------------------------------------------------------

TEST_F(DragTest, Drag1FollowsWithItsGrabOffsetRaisesEventsAndNeverReturns) {
    open("DragOne");
    auto* d1 = obj("Loose")->get<behaviours::Drag1>();
    ASSERT_NE(d1, nullptr);
    int down = 0, moved = 0, up = 0;
    d1->ActionDownEvent.add([&] { ++down; });
    // add returns a key, which is kept so that this listener can be taken off again while the drag
    // is going on.
    int key = d1->ActionMoveEvent.add([&] { ++moved; });
    d1->ActionUpEvent.add([&] { ++up; });

    t.press(-4.8f, 2.4f);  // off-centre: offset (-0.2, 0.1)
    // The press alone must not pull the centre to the finger. From then on the object is the
    // finger plus the offset: -3.8 - 0.2 = -4 and 1.4 + 0.1 = 1.5.
    EXPECT_AT(obj("Loose"), -5, 2.5);
    t.moveTo(-3.8f, 1.4f);
    EXPECT_AT(obj("Loose"), -4, 1.5);
    // The object goes on following the finger to -3.5 with the listener gone; only the count stays
    // at 1. The release then leaves it where it is.
    d1->ActionMoveEvent.remove(key);
    t.moveTo(-3.3f, 1.4f);
    t.release();
    EXPECT_AT(obj("Loose"), -3.5, 1.5);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(moved, 1);  // one move before unsubscribing
    EXPECT_EQ(up, 1);
}

TEST_F(DragTest, ReleasedOutsideItGoesBackAndWobblesAgain) {
    open("DragOne");
    grab("Flour");
    EXPECT_EQ(obj("Flour")->sprite()->frame, "flour-with-shadow");
    // The press stores the object's place in the game state. It is the same place the release
    // below takes it back to.
    EXPECT_EQ(state::GameManager::of(t.e()).Position, (eng::Vec3{4, -2.5f, 0}));
    t.moveTo(2, -2);  // outside the pouring zone (y < -0.83)
    EXPECT_AT(obj("Flour"), 2, -2);
    t.release();
    EXPECT_AT(obj("Flour"), 4, -2.5);
    // The wobble that invites the player to drag starts again, and the Drag stays on, so the
    // ingredient can be tried once more.
    EXPECT_TRUE(eng::hasTween(obj("Flour"), eng::TweenKind::shake));
    EXPECT_TRUE(draggable("Flour"));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DragTest, ASecondFingerDoesNotMoveTheHeldObject) {
    open("DragOne");
    grab("Flour");
    // The second finger has to go through the input directly, as pointer 1, while pointer 0 still
    // holds Flour. Input takes screen positions, hence the conversion from world coordinates.
    auto& in = t->input();
    in.pointerDown(t->camera().worldToScreen({-4, 2, 0}), true, 1);
    t.step();
    in.pointerMove(t->camera().worldToScreen({-2, 2, 0}), 1);
    t.step();
    EXPECT_AT(obj("Flour"), 4, -2.5);
    in.pointerMove(t->camera().worldToScreen({3, -2.5f, 0}), 0);
    t.step();
    EXPECT_AT(obj("Flour"), 3, -2.5);
}

TEST_F(DragTest, APressOnNothingMovesNothing) {
    open("DragOne");
    // The object is chosen at the press. Moving over Flour with the finger already down must not
    // pick it up.
    t.press(0, -3.2f);
    t.moveTo(4, -2.5f);
    t.release();
    EXPECT_AT(obj("Flour"), 4, -2.5);
    EXPECT_AT(obj("Egg2"), -4, -2.5);
}

// ---- Scene One ---------------------------------------------------------------------------------------------

TEST_F(DragTest, SceneOneIngredientInTheZoneGoesToItsSpotOnceAndIsToldToPour) {
    open("DragOne");
    grab("Flour");
    t.moveTo(0.4f, 0.0f);  // just inside the right bound
    // The drop is accepted as soon as the ingredient enters the zone, not at the release. Taking
    // Drag off in the same step is what keeps later moves from sending the message again.
    EXPECT_FALSE(draggable("Flour"));
    EXPECT_EQ(obj("Flour")->sprite()->frame, "flour");
    EXPECT_EQ(calls("Rotate_Flour"), 1);
    t.moveTo(0, 0);
    t.release();
    t.seconds(0.6);
    EXPECT_AT(obj("Flour"), 0.567f, 2.115f);  // the finger no longer moves it, nor does the release
    EXPECT_EQ(calls("Rotate_Flour"), 1);
}

TEST_F(DragTest, AnIngredientPlaysTheRowItsControllerHandedWhateverTheControllerIsCalled) {
    open("DragOne");
    eng::Object* kitchen = obj("Scene_1");
    kitchen->setName("Kitchen");  // the handler knows its controller from the orders, not by name
    // Differs from Flour's usual row at every point: the two frames are swapped, and the spot and
    // the message are others. Each result below can therefore come only from the row handed over.
    // The handler is given a pointer, so the row has to live as long as the drag.
    const behaviours::IngredientRules row{.press = {.frame = "flour"},
                              .drop = {.x = 1.5f, .y = 2.5f},
                              .release = {.wobble = 7, .frame = "flour-with-shadow"},
                              .message = "Rotate_salt"};
    // Replaces the orders that open has already given to the same handler.
    obj("Flour")->get<behaviours::Drag>()->handOver(
        {.controller = kitchen, .ingredient = &row, .bowl = {-1, 1, -1, 1}});
    grab("Flour");
    EXPECT_EQ(obj("Flour")->sprite()->frame, "flour");
    t.moveTo(2, -2);  // outside the handed bowl
    t.release();
    EXPECT_EQ(obj("Flour")->sprite()->frame, "flour-with-shadow");
    EXPECT_TRUE(eng::hasTween(obj("Flour"), eng::TweenKind::shake));
    grab("Flour");
    t.moveTo(0.5f, 0.5f);  // inside the handed bowl, outside Scene One's own pouring zone
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Rotate_salt"}));
    EXPECT_FALSE(draggable("Flour"));
    t.release();
    t.seconds(0.6);
    EXPECT_AT(obj("Flour"), 1.5f, 2.5f);
}

TEST_F(DragTest, SceneOneEggDropsInAFifthOfASecondAndKeepsItsWobbleUntilThePress) {
    open("DragOne");
    // Started by hand so that the press has a running wobble to stop.
    behaviours::Drag::wobble(obj("Egg2"), 5);
    grab("Egg2");
    EXPECT_FALSE(eng::hasTween(obj("Egg2"), eng::TweenKind::shake));  // the press stopped it
    t.moveTo(-1, 0);
    EXPECT_EQ(calls("EggAdding1"), 1);
    EXPECT_FALSE(draggable("Egg2"));
    // A little more than the 0.2 s the egg needs, so it has arrived. The release afterwards must
    // not send it home, because it no longer has a Drag.
    t.seconds(0.25);
    EXPECT_AT(obj("Egg2"), -0.8136f, 1.4518f);
    t.release();
    EXPECT_AT(obj("Egg2"), -0.8136f, 1.4518f);
}

TEST_F(DragTest, SceneOneMixerRemovesTheSpoonFadesTheLayersAndMixesOnlyInsideTheBowl) {
    open("DragOne");
    grab("mixer");
    EXPECT_EQ(obj("mixer")->sprite()->frame, "mixer");
    t.moveTo(0, 1.0f);  // mixing zone
    // Taking one mixing tool into the bowl removes the other, so the player cannot mix with both.
    EXPECT_EQ(obj("Spoon"), nullptr);
    EXPECT_EQ(obj("mixer")->sprite()->frame, "mixer1");
    EXPECT_TRUE(obj("Blender_S")->audio()->isPlaying());
    // moveTo runs one step itself, so three more make four mixing steps. Mixing and the fading go
    // on in each step while the mixer stays in the zone, even when the finger is still. B_cream
    // loses 0.01 a step and ends at 0.96; the other two lose 0.05 and end at 0.8.
    for (int i = 0; i < 3; ++i) t.step();
    EXPECT_EQ(calls("Mixing"), 4);
    EXPECT_NEAR(alpha("B_cream"), 1 - 4 * 0.01f, 1e-4);
    EXPECT_NEAR(alpha("B_Water"), 1 - 4 * 0.05f, 1e-4);
    EXPECT_NEAR(alpha("butter2"), 1 - 4 * 0.05f, 1e-4);
    EXPECT_EQ(obj("B_Water")->sprite()->color, (eng::Color{1, 1, 1, alpha("B_Water")}));

    // Started by hand, since the probe plays no animation and leaving the zone has to have
    // something to pause.
    obj("Bowl")->animator()->play();
    t.moveTo(0, 0.55f);  // below the mixing zone
    EXPECT_TRUE(obj("Bowl")->animator()->isPaused());
    EXPECT_FALSE(obj("Blender_S")->audio()->isPlaying());
    EXPECT_EQ(obj("mixer")->sprite()->frame, "mixer");
    EXPECT_EQ(calls("Mixing"), 4);
    // Unlike an ingredient, the mixer keeps its Drag in the zone, so the release takes it home.
    t.release();
    EXPECT_AT(obj("mixer"), 3, 2.5);
}

TEST_F(DragTest, SceneOneSpoonRemovesTheMixerAndMixesInItsOwnZone) {
    open("DragOne");
    grab("Spoon");
    t.moveTo(-1, 1.1f);  // inside the spoon zone (y < 1.17)
    EXPECT_EQ(obj("mixer"), nullptr);
    EXPECT_EQ(calls("Mixing1"), 1);
    EXPECT_TRUE(obj("Mixing")->audio()->isPlaying());
    // The spoon takes 0.05 from the cream in a single step, five times what the mixer takes.
    EXPECT_NEAR(alpha("B_cream"), 0.95f, 1e-4);
    t.moveTo(-1, 1.2f);  // above the spoon zone
    EXPECT_FALSE(obj("Mixing")->audio()->isPlaying());
    EXPECT_EQ(calls("Mixing1"), 1);
}

// ---- Scene Two ---------------------------------------------------------------------------------------------

TEST_F(DragTest, SceneTwoBowlIntoTheMoldZone) {
    open("DragTwo");
    grab("Bowl");
    t.moveTo(0.45f, 0.0f);  // just left of the zone
    // The indicator has to be gone while the bowl is still outside the zone; only the drop itself
    // waits for the zone.
    EXPECT_EQ(obj("indicator"), nullptr);
    EXPECT_TRUE(draggable("Bowl"));
    t.moveTo(1.0f, 0.0f);
    EXPECT_FALSE(draggable("Bowl"));
    EXPECT_EQ(calls("Rotate_Bowl"), 1);
    t.release();
    t.seconds(0.5);
    EXPECT_AT(obj("Bowl"), 0.4075f, 1.6641f);
}

// The same object is dragged twice, and CheckIn decides which rule applies. The first drop sets
// it, so the second drag looks for the zone of the way back instead of the oven.
TEST_F(DragTest, SceneTwoMoldFirstIntoTheOvenThenBack) {
    open("DragTwo");
    grab("mold");
    t.moveTo(1.0f, 1.0f);
    EXPECT_TRUE(testsupport::logged("Infalse_condition"));
    EXPECT_EQ(obj("indicator1"), nullptr);
    EXPECT_TRUE(state::GameManager::of(t.e()).CheckIn);
    EXPECT_EQ(obj("mold")->localScale(), (eng::Vec3{0.85f, 0.7f, 0}));
    EXPECT_EQ(calls("Move_Back"), 1);
    EXPECT_FALSE(draggable("mold"));
    t.release();
    t.seconds(0.5);
    EXPECT_AT(obj("mold"), 0.8f, 0.19f);

    // the controller gives it back when the oven opens
    behaviours::Drag::attach(obj("mold"), {.controller = obj("Scene_2")});
    grab("mold");
    // The press alone must not log the line; the first move afterwards does.
    EXPECT_TRUE(testsupport::logged("Inture_condition") == false);
    t.moveTo(0.8f, 0.95f);  // not on the way back yet
    EXPECT_TRUE(testsupport::logged("Inture_condition"));
    EXPECT_TRUE(draggable("mold"));
    t.moveTo(-1.0f, 0.0f);
    // Checked without letting time pass: on the way back the mold is put in its place at once,
    // where the way in needed time to arrive.
    EXPECT_EQ(obj("mold")->localPosition(), (eng::Vec3{-3.759f, -0.9143f, 0}));
    EXPECT_EQ(obj("mold")->localScale(), (eng::Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(obj("indicator2"), nullptr);
    EXPECT_EQ(calls("Move_Back1"), 1);
    EXPECT_FALSE(draggable("mold"));
}

// ---- Scene Three -------------------------------------------------------------------------------------------

struct ThreeDrop {
    const char* item;
    float x, y;
    const char* method;
    const char* frame;  // nullptr: unchanged
};

// The expected spots and methods are written out here instead of being read from the scene's
// table, so a change in that table shows up. All items are dropped in one run without clearing
// g_calls; a count of 1 still holds because each item has a method of its own.
TEST_F(DragTest, SceneThreeIngredientsGoToTheirSpotsAndCallTheirMethods) {
    const ThreeDrop drops[] = {
        {"cream_B", -0.1723f, 0.92926f, "Rotate_Cream", nullptr},
        {"Water_Bottle", -2.38821f, -0.0821f, "Rotate_Water_Bottle", "water-bottle-without-cap"},
        {"salt", -1.1336f, 0.7542f, "Rotate_salt", nullptr},
        {"sugar", -1.1336f, 0.7542f, "Rotate_sugar", nullptr},
        {"milk_Bottle", -2.5306f, 0.1178f, "Rotate_milk_Bottle", "milk-bottle-without-shadow"},
        {"Vanilla", -0.2301f, 0.0758f, "Rotate_Vanilla", nullptr},
        {"plate", -0.2388f, 0.5486f, "Rotate_plate", nullptr},
    };
    open("DragThree");
    for (const auto& d : drops) {
        SCOPED_TRACE(d.item);
        // A wobble running before the press must not shift the place where the item ends up.
        behaviours::Drag::wobble(obj(d.item), 5);
        grab(d.item);
        t.moveTo(-1.0f, 1.2f);  // just above the pouring zone
        EXPECT_TRUE(draggable(d.item));
        t.moveTo(-1.0f, -0.5f);
        EXPECT_FALSE(draggable(d.item));
        EXPECT_EQ(calls(d.method), 1);
        if (d.frame) {
            EXPECT_EQ(obj(d.item)->sprite()->frame, d.frame);
        }
        t.release();
        t.seconds(0.5);
        EXPECT_AT(obj(d.item), d.x, d.y);
    }
}

TEST_F(DragTest, SceneThreeWaterBottleKeepsItsWobbleWhenDroppedOthersStopIt) {
    open("DragThree");
    for (const char* item : {"Water_Bottle", "salt"}) {
        SCOPED_TRACE(item);
        grab(item);
        behaviours::Drag::wobble(obj(item), 4);  // a wobble started while it is held
        t.moveTo(-1.0f, -0.5f);
        // Expects the shake to be still there for the water bottle and gone for the salt, in one
        // comparison.
        EXPECT_EQ(eng::hasTween(obj(item), eng::TweenKind::shake), std::string(item) == "Water_Bottle");
        t.release();
    }
}

TEST_F(DragTest, SceneThreeMixerFadesTheCreamAndBringsInTheFruit) {
    open("DragThree");
    // Selects the fruit picture: with 3 the frame is expected to change from f-m1 to f-m3.
    state::GameManager::of(t.e()).i_isObj = 3;
    grab("mixer");
    t.moveTo(-1.0f, 0.0f);
    EXPECT_EQ(obj("mixer")->sprite()->frame, "mixer1");
    EXPECT_TRUE(obj("Blender_S")->audio()->isPlaying());
    // The butter loses 0.075 a step: 0.925, 0.85, 0.775. The fruit waits for it to fall below 0.8,
    // which happens in the third step, and in that same step its own alpha drops to 0.925.
    EXPECT_NEAR(alpha("butter2"), 0.925f, 1e-4);
    EXPECT_EQ(obj("B_fruit")->sprite()->frame, "f-m1");  // butter still above 0.8
    t.step();
    EXPECT_NEAR(alpha("butter2"), 0.85f, 1e-4);
    t.step();  // 0.775: the fruit comes in this step
    EXPECT_EQ(obj("B_fruit")->sprite()->frame, "f-m3");
    EXPECT_EQ(obj("B_fruit")->localScale(), (eng::Vec3{1, 1, 0}));
    EXPECT_NEAR(alpha("B_fruit"), 0.925f, 1e-4);
    t.step();
    // The loose pieces under Fruit are gone once the mixed picture has taken over. This was the
    // fourth step inside the zone, counting the one made by moveTo, hence four calls.
    EXPECT_EQ(obj("Fruit")->children().size(), 0u);
    EXPECT_EQ(calls("Mixing"), 4);

    obj("final_layer")->animator()->play();
    t.moveTo(0.45f, 0.0f);  // right of the mixing zone
    EXPECT_TRUE(obj("final_layer")->animator()->isPaused());
    EXPECT_FALSE(obj("Blender_S")->audio()->isPlaying());
    EXPECT_EQ(obj("mixer")->sprite()->frame, "mixer");
    EXPECT_EQ(calls("Mixing"), 4);
}

// ---- Scene Four --------------------------------------------------------------------------------------------

TEST_F(DragTest, SceneFourSpoonTakesCreamFirstThenColoursTheCakeToTheEnd) {
    // The work has two phases kept apart by InColor: the spoon must visit the cream bowl before
    // the cake reacts to it. The cake's alpha then rises step by step, and reaching 1 removes the
    // spoon and shows the next button.
    open("DragFour");
    // The choice 2 decides the frames expected after the cream is taken, spoon2 and cake2.
    state::GameManager::of(t.e()).i_isObj = 2;
    grab("Spoon");
    t.moveTo(2.0f, 0.0f);  // over the cake before any cream: nothing
    EXPECT_EQ(obj("indicator"), nullptr);
    EXPECT_NEAR(alpha("cake_color"), 0.98f, 1e-5);
    auto* d = obj("Spoon")->get<behaviours::Drag>();
    EXPECT_FALSE(d->InColor);

    t.moveTo(-1.4f, 0.0f);  // just right of the cream bowl
    EXPECT_FALSE(d->InColor);
    t.moveTo(-3.0f, 0.0f);
    EXPECT_TRUE(d->InColor);
    EXPECT_EQ(obj("color")->sprite()->frame, "spoon2");
    EXPECT_EQ(obj("cake_color")->sprite()->frame, "cake2");
    EXPECT_EQ(obj("cream")->localScale(), (eng::Vec3{1, 0.8f, 0}));

    // Gives the cream a scale the first phase would overwrite, so a second run of that phase could
    // not go unnoticed.
    obj("cream")->setLocalScale({1, 0, 1});
    t.moveTo(-3.0f, 0.1f);  // back in the bowl: the first phase does not run again
    EXPECT_EQ(obj("cream")->localScale(), (eng::Vec3{1, 0, 1}));

    t.moveTo(2.0f, 0.0f);
    // Starts at 1 because the moveTo above has already made the first colouring step.
    int steps = 1;
    // Ends when the finished cake removes the spoon; the limit of 100 keeps a cake that never
    // finishes from hanging the test. The button must stay hidden at scale 0 until then.
    while (obj("Spoon") && steps < 100) {
        EXPECT_EQ(obj("Next_Btn")->localScale().x, 0);
        t.step();
        ++steps;
    }
    EXPECT_EQ(obj("Spoon"), nullptr);
    EXPECT_GE(alpha("cake_color"), 1.0f);
    // The sum of small float steps may pass 1 one step early or late, hence the tolerance of 1.
    EXPECT_NEAR(steps, 10, 1);  // 0.98 -> 1 at 0.002 a step
    EXPECT_EQ(obj("Next_Btn")->localScale(), (eng::Vec3{1, 1, 0}));
}

}  // namespace
