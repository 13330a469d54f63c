// The pouring family, timed frame by frame: Scene One on the game's own scene data, dropped the way a finger
// drops each ingredient, and the Scene Three table on a fixture scene with a stand-in controller.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "behaviours/Drag.h"
#include "platform/engine/engine.h"
#include "platform/scene/tween.h"
#include "scenes/Pouring.h"
#include "scenes/SceneOne.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"

namespace {

using testsupport::TestEngine;

struct Runner {
    TestEngine& t;
    // Steps until `done` holds; returns the seconds it took, or -1 past `maxSeconds`.
    double until(const std::function<bool()>& done, double maxSeconds) {
        int limit = int(std::ceil(maxSeconds * t.fps()));
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n / t.fps();
            t.step();
        }
        return -1;
    }
    bool draggable(const char* name) {
        auto* o = t->find(name);
        return o && o->get<behaviours::Drag>();
    }
};

// From the frame an ingredient reaches the bowl to the frame the next one wobbles: the tilt's 0.2 s (none for
// the eggs, which crack where they are) plus the waits of its sequence.
struct Pour {
    const char* item;
    const char* next;  // nullptr: the last one
    double seconds;
    int count, sortingOrder;  // after it
};
constexpr Pour kSceneOnePours[] = {
    {"Water_Bottle", "milk_Bottle", 0.2 + 4.0, 1, 5}, {"milk_Bottle", "Vanilla", 0.2 + 3.0, 2, 6},
    {"Vanilla", "Flour", 0.2 + 3.0, 3, 7},            {"Flour", "cream_B", 0.2 + 3.0, 4, 8},
    {"cream_B", "plate", 0.2 + 3.2, 5, 9},            {"plate", "Egg2", 0.2 + 2.7, 6, 10},
    {"Egg2", "Egg1", 0.8, 7, 11},                     {"Egg1", "Baking_pow", 0.8, 8, 12},
    {"Baking_pow", "sugar", 0.2 + 3.3, 9, 13},        {"sugar", "salt", 0.2 + 3.0, 10, 13},
    {"salt", nullptr, 0.2 + 3.0, 11, 13},
};

TEST(SceneOnePouring, EachIngredientTakesItsTiltAndWaitsAndRaisesTheCounters) {
    TestEngine t;
    ASSERT_TRUE(t.open("Scene1"));
    Runner r{t};
    auto* scene = t->find("Scene_1")->get<scenes::SceneOne>();
    ASSERT_NE(scene, nullptr);
    ASSERT_GE(r.until([&] { return r.draggable("Water_Bottle"); }, 4.3), 0);

    for (const Pour& p : kSceneOnePours) {
        SCOPED_TRACE(p.item);
        auto at = t->find(p.item)->position();
        t.press(at.x, at.y);
        t.moveTo(-1.0f, 0.3f);  // the frame it reaches the bowl
        ASSERT_FALSE(r.draggable(p.item));
        double took = p.next ? r.until([&] { return r.draggable(p.next); }, 6)
                             : r.until([&] { return scene->count == 11; }, 6);
        EXPECT_NEAR(took, p.seconds, 1.5 / t.fps());
        EXPECT_EQ(scene->count, p.count);
        EXPECT_EQ(scene->sorting_order, p.sortingOrder);
        t.release();
        EXPECT_EQ(t->find(p.item), nullptr);
    }
    t.step();
    EXPECT_EQ(scene->count, 12);
    t.seconds(2);
    EXPECT_EQ(scene->count, 12);
}

// Where each ingredient goes: the spot it lands on the table, the spot over the bowl it is carried to when
// dropped, and for the shakers the point over the bowl they shake towards.
TEST(SceneOnePouring, EachIngredientLandsAndPoursWhereItBelongs) {
    struct Place {
        const char* item;
        float landX, landY, dropX, dropY;
        std::optional<std::pair<float, float>> shake;
    };
    const Place places[] = {
        {"Water_Bottle", -2.5571f, -0.7154f, -2.3501f, 0.6434f, {}},
        {"milk_Bottle", -3.52f, -0.5825f, -2.1681f, 1.04534f, {}},
        {"Vanilla", 2.2637f, -1.0192f, 0.2f, 1.53f, {}},
        {"Flour", 2.33f, 0.8361f, 0.567f, 2.115f, {}},
        {"cream_B", 3.5937f, -0.5809f, 0.3086f, 2.1646f, {}},
        {"plate", 1.388f, -0.7486f, 0.2f, 1.53f, {}},
        {"Egg2", -3.0685f, 0.65205f, -0.8136f, 1.4518f, {}},
        {"Egg1", -2.782f, 0.6838f, -0.8136f, 1.4518f, {}},
        {"Baking_pow", -3.7537f, 0.89284f, -0.7888f, 1.41f, std::pair{-0.788f, 1.75f}},
        {"sugar", 4.3142f, 0.67185f, -0.742f, 1.2687f, std::pair{-0.742f, 1.41f}},
        {"salt", 3.758f, 0.6555f, -0.742f, 1.2687f, std::pair{-0.742f, 1.41f}},
    };
    TestEngine t;
    ASSERT_TRUE(t.open("Scene1"));
    Runner r{t};
    auto* scene = t->find("Scene_1")->get<scenes::SceneOne>();
    t.seconds(4.3);  // every one has slid onto the table
    for (const Place& p : places) {
        auto* o = t->find(p.item);
        ASSERT_NE(o, nullptr) << p.item;
        EXPECT_NEAR(o->position().x, p.landX, 1e-3) << p.item << " on the table";
        EXPECT_NEAR(o->position().y, p.landY, 1e-3) << p.item << " on the table";
    }
    for (const Place& p : places) {
        SCOPED_TRACE(p.item);
        ASSERT_GE(r.until([&] { return r.draggable(p.item); }, 6), 0);
        auto* o = t->find(p.item);
        t.press(o->position().x, o->position().y);
        t.moveTo(-1.0f, 0.3f);  // into the bowl
        t.release();
        t.seconds(0.6);  // carried to its spot over the bowl (0.5 s), the pour not yet begun
        EXPECT_NEAR(o->position().x, p.dropX, 1e-3) << "over the bowl";
        EXPECT_NEAR(o->position().y, p.dropY, 1e-3) << "over the bowl";
        if (p.shake) {
            // The shake starts 0.7 s after the drop and goes out to its point in each 0.5 s round: the farthest it
            // gets from its spot over one round and a bit is that point.
            eng::Vec3 far = o->position();
            auto away = [&](eng::Vec3 v) { return std::hypot(v.x - p.dropX, v.y - p.dropY); };
            for (int k = 0; k < int(0.8 * t.fps()); ++k) {
                t.step();
                if (away(o->position()) > away(far)) far = o->position();
            }
            EXPECT_NEAR(far.x, p.shake->first, 0.01) << "shaking towards its point";
            EXPECT_NEAR(far.y, p.shake->second, 0.01) << "shaking towards its point";
        }
    }
    EXPECT_GE(r.until([&] { return scene->count == 11; }, 6), 0);
}

TEST(SceneOnePouring, ShakersKeepShakingOverTheBowlUntilTheyAreGone) {
    TestEngine t;
    ASSERT_TRUE(t.open("Scene1"));
    auto* scene = t->find("Scene_1")->get<scenes::SceneOne>();
    t.seconds(4.3);
    // Straight to the baking powder's turn, the way its egg would hand it over.
    auto* tin = t->find("Baking_pow");
    scene->object().send("Rotate_Baking_pow");
    t.seconds(0.2 + 0.5 + 0.3 + 1 + 1 + 0.4);  // into step E
    ASSERT_NE(t->find("Baking_pow"), nullptr);
    EXPECT_TRUE(eng::hasTween(tin, eng::TweenKind::move));
    EXPECT_NEAR(tin->rotation(), 180, 0.1);  // never turned upright
    t.seconds(0.2);
    EXPECT_EQ(t->find("Baking_pow"), nullptr);
}

// ---- Scene Three's members, on a fixture with a stand-in controller ---------------------------------------

class PourThreeProbe : public eng::Behaviour {
    DC_BEHAVIOUR(PourThreeProbe)
public:
    int count = 0;
    bool CreamIn = false;
    eng::Sequence pour(const char* item) {
        return scenes::pour(*this, scenes::sceneThreePours(), item, {.count = &count, .creamIn = &CreamIn});
    }
    eng::Sequence Move_Water_Bottle() { return pour("Water_Bottle"); }
    eng::Sequence Move_milk_Bottle() { return pour("milk_Bottle"); }
    eng::Sequence Move_Vanilla() { return pour("Vanilla"); }
    eng::Sequence Move_Cream() { return pour("cream_B"); }
    eng::Sequence Move_Butter() { return pour("plate"); }
    eng::Sequence Move_salt() { return pour("salt"); }
    eng::Sequence Move_sugar() { return pour("sugar"); }
    const eng::MessageTable& messages() const override {
        static const eng::MessageTable t{
            eng::method<&PourThreeProbe::Move_Water_Bottle>("Move_Water_Bottle"),
            eng::method<&PourThreeProbe::Move_milk_Bottle>("Move_milk_Bottle"),
            eng::method<&PourThreeProbe::Move_Vanilla>("Move_Vanilla"),
            eng::method<&PourThreeProbe::Move_Cream>("Move_Cream"),
            eng::method<&PourThreeProbe::Move_Butter>("Move_Butter"),
            eng::method<&PourThreeProbe::Move_salt>("Move_salt"),
            eng::method<&PourThreeProbe::Move_sugar>("Move_sugar"),
        };
        return t;
    }
};
DC_REGISTER_BEHAVIOUR(PourThreeProbe);

constexpr Pour kSceneThreePours[] = {
    {"Water_Bottle", "milk_Bottle", 0.2 + 4.0, 1, 0}, {"milk_Bottle", "Vanilla", 0.2 + 3.0, 2, 0},
    {"Vanilla", "cream_B", 0.2 + 3.0, 3, 0},          {"cream_B", "plate", 0.2 + 3.2, 4, 0},
    {"plate", "salt", 0.2 + 2.7, 5, 0},               {"salt", "sugar", 0.2 + 3.0, 6, 0},
    {"sugar", nullptr, 0.2 + 3.0, 7, 0},
};

TEST(SceneThreePouring, TheTableGivesEachMemberItsTimingCountersAndHandOver) {
    TestEngine t(std::filesystem::path(DOLLCAKE_TESTS_DIR) / "fixtures" / "drag");
    ASSERT_TRUE(t.open("PourThree"));
    t.step();
    Runner r{t};
    auto* ctl = t->find("Scene_3")->get<PourThreeProbe>();
    ASSERT_NE(ctl, nullptr);

    for (const Pour& p : kSceneThreePours) {
        SCOPED_TRACE(p.item);
        scenes::tilt(*ctl, scenes::sceneThreePours(), p.item);
        t.step();
        if (std::string(p.item) == "milk_Bottle") {
            EXPECT_EQ(t->find("milk_Cap"), nullptr);
        }
        // The shakers go out to their point over the bowl: the farthest they get from where they were.
        eng::Object* item = t->find(p.item);
        const eng::Vec3 from = item->position();
        eng::Vec3 far = from;
        auto track = [&] {
            if (!t->find(p.item)) return;
            const eng::Vec3 at = item->position();
            if (std::hypot(at.x - from.x, at.y - from.y) > std::hypot(far.x - from.x, far.y - from.y)) far = at;
        };
        double took = p.next ? r.until([&] { track(); return r.draggable(p.next); }, 6)
                             : r.until([&] { track(); return ctl->count == 7; }, 6);
        EXPECT_NEAR(took, p.seconds - 1 / t.fps(), 1.5 / t.fps());
        if (std::string(p.item) == "salt" || std::string(p.item) == "sugar") {
            // sampled once a frame: the last frame of a round is within a few hundredths of the point
            EXPECT_NEAR(far.x, -1.1336f, 0.03);
            EXPECT_NEAR(far.y, 1.1f, 0.03);
        }
        EXPECT_EQ(ctl->count, p.count);
        EXPECT_EQ(ctl->CreamIn, p.count >= 4);
        EXPECT_EQ(t->find(p.item), nullptr);
        if (p.next) {
            EXPECT_TRUE(eng::hasTween(t->find(p.next), eng::TweenKind::shake));
        }
        if (std::string(p.item) == "plate") {
            auto* b2 = t->find("butter2");
            ASSERT_NE(b2, nullptr);
            EXPECT_EQ(b2->parent(), t->find("Bowl"));
            EXPECT_NEAR(b2->localPosition().x, -0.27f, 1e-3);
            EXPECT_NEAR(b2->localPosition().y, 0.24f, 1e-3);
        }
    }
    EXPECT_NEAR(t->find("B_cream")->localScale().x, 1, 1e-4);
    EXPECT_NEAR(t->find("B_Water")->localScale().z, 1, 1e-4);
}

TEST(PouringFamily, AnItemOutsideTheFamilyDoesNothing) {
    TestEngine t(std::filesystem::path(DOLLCAKE_TESTS_DIR) / "fixtures" / "drag");
    ASSERT_TRUE(t.open("PourThree"));
    t.step();
    auto* ctl = t->find("Scene_3")->get<PourThreeProbe>();
    eng::Log::clear();
    scenes::tilt(*ctl, scenes::sceneThreePours(), "Flour");  // Scene One only
    ctl->pour("Egg1");
    t.seconds(5);
    EXPECT_EQ(ctl->count, 0);
    EXPECT_EQ(testsupport::loggedCount("pouring: no member"), 2);
}

}  // namespace

TEST(SceneOneMixing, FinishingSwitchesTheBlenderOffAndItsLoopEnds) {
    // The mixer's loop plays while it mixes; the finishing steps switch "Mixing" and "Blender_S" off, and a
    // sound on an object no longer in the scene stops with it.
    TestEngine t;
    ASSERT_TRUE(t.open("Scene1"));
    t.step();
    auto* blender = t->find("Blender_S");
    ASSERT_TRUE(blender && blender->audio());
    blender->audio()->play();
    t.step(3);
    ASSERT_TRUE(blender->audio()->isPlaying());
    t->find("Scene_1")->send("MixingCmplt_Func");
    t.step();
    EXPECT_FALSE(blender->activeInHierarchy());
    EXPECT_FALSE(blender->audio()->isPlaying());
}
