// The grown-ups' sound switches take effect the moment their preference changes, whoever changes it, without
// waiting for a frame; a preference removed or cleared is the switch's default again (on).
#include <gtest/gtest.h>

#include "shell/GrownUpSettings.h"
#include "support/engine_fixture.h"

TEST(GrownUpSettings, TheSoundSwitchesFollowTheirPreferencesAtOnce) {
    testsupport::TestEngine t;
    ASSERT_TRUE(t->musicOn());
    ASSERT_TRUE(t->effectsOn());
    using S = shell::GrownUpSettings;
    struct Change { const char* what; void (*change)(eng::Prefs&); bool music, effects; };
    const Change changes[] = {
        {"music off", [](eng::Prefs& p) { p.setInt(S::kMusic, 0); }, false, true},
        {"sounds off", [](eng::Prefs& p) { p.setInt(S::kSounds, 0); }, false, false},
        {"music's preference removed", [](eng::Prefs& p) { p.remove(S::kMusic); }, true, false},
        {"another key changed", [](eng::Prefs& p) { p.setInt("ads", 1); }, true, false},
        {"all cleared", [](eng::Prefs& p) { p.clearAll(); }, true, true},
    };
    for (const Change& c : changes) {
        c.change(t->prefs());  // no frame runs in between
        EXPECT_EQ(t->musicOn(), c.music) << c.what;
        EXPECT_EQ(t->effectsOn(), c.effects) << c.what;
    }
}
