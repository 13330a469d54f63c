/*
 * Shows the loading look and, after a timed wait, moves on to the next scene. In both classes
 * start() begins the fades, the face's pulse and the timed load together, none waiting for
 * another. LoadingScreen chooses its scene from the shared LevelValue and keeps its ad turn in the
 * stored preferences, while LoadingScreen0 reads neither and goes to the menu.
 */
#include "shell/LoadingScreen.h"

#include <map>
#include <string>

#include "platform/scene/tween.h"
#include "shell/AdCalls.h"
#include "state/GameManager.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(LoadingScreen);
DC_REGISTER_BEHAVIOUR(LoadingScreen0);

namespace {
eng::Sequence babyFacePulse(eng::Behaviour& self) {
    co_await eng::seconds(0);
    if (auto* face = self.find("BabyFace"))
        eng::scaleFluent(face, {1.1f, 1.1f, 0}, 0.5)
            .setDelay(1.2)
            .setEase(eng::Ease::easeOutBack)
            .setLoopPingPong(-1);
}
}  // namespace

// Each object is optional: a scene without one of them just goes without that fade.
void startLoadingLook(eng::Behaviour& self) {
    if (auto* hey = self.find("hey")) eng::fadeAlpha(hey, 1, 1.0);
    if (auto* text = self.find("loading_text")) eng::fadeAlpha(text, 1, 2.0).setDelay(0);
}

// ---- LoadingScreen ----

const eng::MessageTable& LoadingScreen::messages() const {
    // Both sequences can also be started by message. Each extra waitToLoad takes another ad turn
    // and runs its own wait and load.
    static const eng::MessageTable t{eng::method<&LoadingScreen::adJump>("adJump"),
                                     eng::method<&LoadingScreen::waitToLoad>("waitToLoad")};
    return t;
}

void LoadingScreen::start() {
    shell::startLoadingLook(*this);
    adJump();
    waitToLoad();
}

eng::Sequence LoadingScreen::adJump() { return babyFacePulse(*this); }

namespace {
// The scene each LevelValue leads to (as waitToLoad's tests below); only a hint for getting its art ready.
const char* nextSceneOf(int level) {
    // Keep this table in step with the tests in waitToLoad: those tests decide what loads, so a
    // differing entry here would only get the wrong art ready. Level 1 has no entry, and no test
    // there matches it either.
    static const std::map<int, const char*> next{{0, "MainMenu"}, {2, "Scene1"}, {3, "Scene2"}, {4, "Scene3"},
                                                 {5, "Scene4"},   {6, "Scene5"}, {7, "Scene6"}, {8, "Scene7"}};
    auto it = next.find(level);
    return it == next.end() ? "" : it->second;
}
}  // namespace

eng::Sequence LoadingScreen::waitToLoad() {
    // A reference, not a copy of the number, so the tests after the waits see the LevelValue of
    // that moment.
    auto& gm = state::GameManager::of(engine());
    eng::log("GameManager value  " + std::to_string(gm.LevelValue));
    engine().prepareScene(nextSceneOf(gm.LevelValue));

    auto& prefs = engine().prefs();
    // An absent value counts as 0, so the first visit asks for an ad. The turn is stored before
    // the wait, so a visit counts even if the scene is left early.
    int ads = prefs.getInt("ads", 0);
    if (ads == 0) {
        shell::showInterstitial(engine());
        prefs.setInt("ads", 1);
    } else if (ads == 1) {
        prefs.setInt("ads", 0);
    }

    co_await eng::seconds(3.3);
    // Read afresh at each test: the odd steps wait one second more.
    if (gm.LevelValue == 0) engine().loadScene("MainMenu");
    // The extra second is waited inside the branch, so it delays only its own scene: level 2 loads
    // "Scene1" after 3.3 + 1 = 4.3 s, level 3 loads "Scene2" after 3.3 s.
    if (gm.LevelValue == 2) {
        co_await eng::seconds(1);
        engine().loadScene("Scene1");
    }
    if (gm.LevelValue == 3) engine().loadScene("Scene2");
    if (gm.LevelValue == 4) {
        co_await eng::seconds(1);
        engine().loadScene("Scene3");
    }
    if (gm.LevelValue == 5) engine().loadScene("Scene4");
    if (gm.LevelValue == 6) {
        co_await eng::seconds(1);
        engine().loadScene("Scene5");
    }
    if (gm.LevelValue == 7) engine().loadScene("Scene6");
    if (gm.LevelValue == 8) {
        co_await eng::seconds(1);
        engine().loadScene("Scene7");
    }
    co_await eng::seconds(1);
}

// ---- LoadingScreen0 ----

const eng::MessageTable& LoadingScreen0::messages() const {
    static const eng::MessageTable t{eng::method<&LoadingScreen0::adJump>("adJump"),
                                     eng::method<&LoadingScreen0::waitToLoad>("waitToLoad")};
    return t;
}

void LoadingScreen0::start() {
    shell::startLoadingLook(*this);
    adJump();
    waitToLoad();
}

eng::Sequence LoadingScreen0::adJump() { return babyFacePulse(*this); }

eng::Sequence LoadingScreen0::waitToLoad() {
    co_await eng::seconds(0.2);
    co_await eng::seconds(3.3);
    engine().loadScene("MainMenu");
}

}  // namespace shell
