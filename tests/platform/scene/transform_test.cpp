// An object's place in the world follows its parents, and keeps still when it changes parent.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

using testsupport::TestEngine;

TEST(Transform, ReparentingKeepsTheWorldPlace) {
    TestEngine t;
    auto& bowl = t->create("Bowl");
    bowl.setLocalPosition({2, 1, 0});
    bowl.setLocalScale({2, 2, 1});
    bowl.setRotation(90);
    auto& butter = t->create("Butter");
    butter.setLocalPosition({3, 1, 0});
    butter.setParent(&bowl, true);
    EXPECT_NEAR(butter.position().x, 3, 1e-5);
    EXPECT_NEAR(butter.position().y, 1, 1e-5);
    // One unit to the right of the bowl in the world is half a unit along the bowl's rotated y.
    EXPECT_NEAR(butter.localPosition().x, 0, 1e-5);
    EXPECT_NEAR(butter.localPosition().y, -0.5, 1e-5);
    butter.setLocalPosition({-0.53f, 0.07f, 0});
    {
        eng::Vec3 w = butter.position();
        EXPECT_NEAR(w.x, 2 - 0.14f, 1e-5);
        EXPECT_NEAR(w.y, 1 - 1.06f, 1e-5);
    }
    butter.setParent(nullptr, true);
    EXPECT_NEAR(butter.localPosition().x, 2 - 0.14f, 1e-5);
    EXPECT_NEAR(butter.localScale().x, 1, 1e-5);
}
