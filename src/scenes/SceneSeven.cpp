#include "scenes/SceneSeven.h"

#include <vector>

#include "platform/tween.h"
#include "scenes/EatScript.h"
#include "scenes/SceneFive.h"
#include "shell/AppLinks.h"
#include "shell/ParentalGate.h"
#include "shell/GameManager.h"
#include "shell/Leaving.h"

DC_REGISTER_BEHAVIOUR(SceneSeven);

namespace {

eng::TweenOptions options(double time, double delay, eng::Ease ease, eng::Loop loop = eng::Loop::none) {
    eng::TweenOptions o;
    o.time = time;
    o.delay = delay;
    o.ease = ease;
    o.loop = loop;
    return o;
}

eng::Axes xy(float x, float y) {
    eng::Axes a;
    a.x = x;
    a.y = y;
    return a;
}

const char* const kEndButtons[] = {"Eat_Btn", "Home_Btn", "Replay_Btn", "RateUs_Btn"};

}  // namespace

void SceneSeven::start() {
    auto& gm = GameManager::Instance();
    dollscenes::showFrame("Doll", dollscenes::numbered("d", gm.i_Doll));
    dollscenes::showFrame("Skirt", dollscenes::numbered("c", gm.i_Skirt));
    eng::scaleTo(find("Text"), {1.1f, 1.1f, 0.0f}, options(0.5, 0.5, eng::Ease::easeInBounce, eng::Loop::loop));
    gm.EatCount = 0;
    // they pulse wherever they are, also while still out of view
    for (const char* name : kEndButtons)
        eng::scaleTo(find(name), {0.95f, 0.95f, 0.0f},
                     options(0.5, 0, eng::Ease::easeInOutBounce, eng::Loop::pingPong));
}

void SceneSeven::update() {
    if (GameManager::Instance().EatCount < kBitesForFinale) return;
    // Asked again every frame; an equal request is dropped, so each button glides in once and stays. The rows
    // stand 1.6 apart: the buttons are 1.3 tall (1.43 while held), so no edge of one lies on another.
    eng::moveTo(find("Replay_Btn"), xy(3.18f, 0.8f), options(1, 0.5, eng::Ease::easeInBack));
    eng::moveTo(find("Home_Btn"), xy(3.18f, 2.4f), options(1, 0.6, eng::Ease::easeInBack));
    eng::moveTo(find("RateUs_Btn"), xy(-3.18f, 0.8f), options(1, 0.6, eng::Ease::easeInBack));
    eng::moveTo(find("Eat_Btn"), xy(-3.18f, 2.4f), options(1, 0.7, eng::Ease::easeInBack));
}

eng::Sequence SceneSeven::TapToEat() {
    shell::playClick();
    co_await eng::seconds(0.5);
    engine().destroy("Text");
    // A second tap during the wait must not give the background a second handler: every press would bite twice.
    if (auto* bg = find("Bg"); bg && !bg->get<EatScript>()) bg->add<EatScript>();
}

eng::Sequence SceneSeven::EatAgain_Btn() {
    return shell::clickThen(*this, [this] {
        if (auto* mask = find("Mask"))
            for (auto* bite : std::vector<eng::Object*>(mask->children())) engine().destroy(bite);
    });
}

eng::Sequence SceneSeven::Home_Btn() { return shell::leaveScene(*this, "MainMenu"); }
eng::Sequence SceneSeven::Replay_Btn() { return shell::leaveScene(*this, "Scene1", 2); }
eng::Sequence SceneSeven::RateUs_Btn() {
    return shell::clickThen(*this, [this] { shell::openOutside(engine(), shell::AppLinks::storePage()); });
}

const eng::MessageTable& SceneSeven::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneSeven::TapToEat>("TapToEat"),
        eng::method<&SceneSeven::EatAgain_Btn>("EatAgain_Btn"),
        eng::method<&SceneSeven::Home_Btn>("Home_Btn"),
        eng::method<&SceneSeven::Replay_Btn>("Replay_Btn"),
        eng::method<&SceneSeven::RateUs_Btn>("RateUs_Btn"),
    };
    return t;
}
