// Targets for small fingers: every item a child drags and every button takes presses over at least one world
// unit square (about 9 mm on a phone), whatever the size of its picture; where two ingredients' areas overlap,
// a press there goes to the one whose turn comes first, never to one that must wait.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "behaviours/SceneButton.h"
#include "platform/engine/engine.h"
#include "scenes/Pouring.h"
#include "support/engine_fixture.h"

namespace {

bool isTarget(const eng::Object& o) {
    return o.get<behaviours::SceneButton>() || o.tag.starts_with("Scene") || o.getByType("Drag") ||
           o.getByType("Drag1");
}

TEST(TouchAreas, EveryTargetIsAtLeastOneUnitSquare) {
    for (const char* scene : {"MainMenu", "Scene1", "Scene2", "Scene3", "Scene4", "Scene5", "Scene6", "Scene7"}) {
        testsupport::TestEngine t;
        ASSERT_TRUE(t.open(scene)) << scene;
        t.step();  // buttons give themselves a collider at start when the scene has none
        int targets = 0;
        for (eng::Object* o : t->allObjects()) {
            if (!isTarget(*o)) continue;
            const eng::BoxCollider* c = o->collider();
            ASSERT_NE(c, nullptr) << scene << " " << o->name();
            // Measured at the object's own scale in the scene (a hidden button's resting scale is 1).
            eng::Vec3 s = o->localScale();
            for (eng::Object* p = o->parent(); p; p = p->parent()) {
                const eng::Vec3 ps = p->localScale();
                s = {s.x * (ps.x == 0 ? 1 : ps.x), s.y * (ps.y == 0 ? 1 : ps.y), 1};
            }
            if (s.x == 0) s.x = 1;
            if (s.y == 0) s.y = 1;
            const float w = c->size.x * std::abs(s.x), h = c->size.y * std::abs(s.y);
            EXPECT_GE(w, 1.0f - 1e-4f) << scene << " " << o->name() << " is " << w << " x " << h;
            EXPECT_GE(h, 1.0f - 1e-4f) << scene << " " << o->name() << " is " << w << " x " << h;
            ++targets;
        }
        EXPECT_GT(targets, 0) << scene;
    }
}

TEST(TouchAreas, WhereAreasOverlapTheEarlierTurnWins) {
    const std::pair<const char*, const scenes::Table*> scenes[] = {{"Scene1", &scenes::sceneOnePours()},
                                                                     {"Scene3", &scenes::sceneThreePours()}};
    for (const auto& [scene, table] : scenes) {
        testsupport::TestEngine t;
        ASSERT_TRUE(t.open(scene)) << scene;
        t.seconds(6);  // everything has landed
        const auto& rows = table->rows;  // the player's order
        int overlaps = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                eng::Object* a = t->find(rows[i].name);
                eng::Object* b = t->find(rows[j].name);
                if (!a || !b || !a->collider()) continue;
                // A grid over a's area: wherever b's area covers it too, the press goes to a (or to one whose
                // turn is earlier still), never to b.
                const eng::BoxCollider& c = *a->collider();
                const eng::Vec3 ws = a->worldScale();
                for (int gy = 0; gy <= 8; ++gy)
                    for (int gx = 0; gx <= 8; ++gx) {
                        const eng::Vec3 p = a->position() +
                                            eng::Vec3{(c.center.x + c.size.x * (gx / 8.f - 0.5f)) * ws.x,
                                                      (c.center.y + c.size.y * (gy / 8.f - 0.5f)) * ws.y, 0};
                        if (!t->colliderContains(*a, p.xy()) || !t->colliderContains(*b, p.xy())) continue;
                        ++overlaps;
                        eng::Object* got = t->pick(p.xy());
                        bool earlier = got == a;
                        for (std::size_t k = 0; k < i && !earlier; ++k) earlier = t->find(rows[k].name) == got;
                        EXPECT_TRUE(earlier) << scene << ": " << (got ? got->name() : "nothing") << " takes a press over "
                                             << a->name() << " at " << p.x << ", " << p.y;
                    }
            }
        RecordProperty(std::string(scene) + "_overlaps", overlaps);
    }
}

}  // namespace
