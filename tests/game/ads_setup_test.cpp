// The ads rig belongs to the engine it was set up on and ends with it.
#include <gtest/gtest.h>

#include "game/install.h"
#include "platform/ads/simulated_sdk.h"
#include "platform/session/session.h"
#include "support/engine_fixture.h"

TEST(AdsSetup, EachEngineHasItsOwnRigAndTheSdkEndsWithItsEngine) {
    eng::AdsControl* first = nullptr;
    {
        testsupport::TestEngine a;
        first = game::adsControl(a.e());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->fullScreen(), "none");
        {
            testsupport::TestEngine b;
            EXPECT_NE(game::adsControl(b.e()), first) << "a second engine gets a rig of its own";
        }
        EXPECT_EQ(game::adsControl(a.e()), first) << "the other engine's end leaves this one's rig";
    }
    testsupport::TestEngine bare({}, 60, false);
    EXPECT_EQ(game::adsControl(bare.e()), nullptr) << "no ads set up on this engine";
    // The SDK in use died with its engine: the inert one answers now.
    EXPECT_EQ(dynamic_cast<eng::ads::SimulatedAdsSdk*>(&eng::ads::sdk()), nullptr);
}
