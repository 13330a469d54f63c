// The open pause card in every making scene: presses on the card away from its buttons reach what lies under it.
#include <gtest/gtest.h>

#include <string>

#include "state/GameManager.h"
#include "support/engine_fixture.h"

TEST(PauseCard, OpenCardLetsPressesThroughInEveryMakingScene) {
    for (int n = 1; n <= 6; ++n) {
        const std::string scene = "Scene" + std::to_string(n);
        SCOPED_TRACE(scene);
        testsupport::TestEngine t;
        ASSERT_TRUE(t.open(scene));
        t.step();
        auto* card = t->find("P_Bg");
        ASSERT_NE(card, nullptr);
        card->setLocalScale({1, 1, 1});
        // A column down the card's middle and a row across it, between its buttons.
        for (float d : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) {
            for (eng::Vec2 p : {eng::Vec2{card->position().x, card->position().y + d},
                                eng::Vec2{card->position().x + d, card->position().y}}) {
                eng::Object* hit = t->pick(p);
                EXPECT_TRUE(hit != card) << "the card took a press at " << p.x << " " << p.y;
            }
        }
    }
}
