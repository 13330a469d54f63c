// LoadingScreen: the pause between the menu and a making step, and between two steps. "hey" and
// "loading_text" fade in, "BabyFace" pulses; an interstitial is asked for on every second visit (stored
// preference "ads": 0 = ask now and store 1, 1 = store 0, anything else = leave alone); after 3.3 s (4.3 s for
// Scenes One, Three, Five, Seven) the scene LevelValue names is loaded:
//   0 MainMenu, 2 Scene1, 3 Scene2, 4 Scene3, 5 Scene4, 6 Scene5, 7 Scene6, 8 Scene7, anything else: stay.
// LoadingScreen0: the same look, no ad, no log; "MainMenu" after 0.2 s + 3.3 s.
#pragma once

#include "platform/engine/engine.h"

namespace shell {

// The fades and the pulse shared by both loading screens (their first three steps).
void startLoadingLook(eng::Behaviour& self);

class LoadingScreen : public eng::Behaviour {
    DC_BEHAVIOUR(LoadingScreen)
public:
    void start() override;
    eng::Sequence adJump();
    eng::Sequence waitToLoad();
    const eng::MessageTable& messages() const override;
};

class LoadingScreen0 : public eng::Behaviour {
    DC_BEHAVIOUR(LoadingScreen0)
public:
    void start() override;
    eng::Sequence adJump();
    eng::Sequence waitToLoad();
    const eng::MessageTable& messages() const override;
};

}  // namespace shell
