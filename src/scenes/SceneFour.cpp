#include "scenes/SceneFour.h"

#include <string>

#include "behaviours/Drag.h"
#include "platform/tween.h"
#include "shell/BackKey.h"
#include "shell/GameManager.h"
#include "shell/Leaving.h"

DC_REGISTER_BEHAVIOUR(SceneFour);

namespace {
eng::Axes xy(float x, float y) {
    eng::Axes a;
    a.x = x;
    a.y = y;
    return a;
}
eng::TweenOptions timed(double time, double delay, eng::Ease ease) {
    eng::TweenOptions o;
    o.time = time;
    o.delay = delay;
    o.ease = ease;
    return o;
}
}  // namespace

const eng::MessageTable& SceneFour::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneFour::Spoon_Move>("Spoon_Move"),
        eng::method<&SceneFour::Next_Btn>("Next_Btn"),
    };
    return t;
}

void SceneFour::start() {
    // The bowl shows the cream of the fruit picked in Scene Three.
    if (auto* cream = find("cream"); cream && cream->sprite())
        cream->sprite()->setFrame("c" + std::to_string(GameManager::Instance().i_isObj));

    // Draggable at once, while it is still flying in.
    if (auto* spoon = find("Spoon")) spoon->add<Drag>();

    auto t1 = timed(1, 0.5, eng::Ease::easeInBack);
    t1.onComplete = "Spoon_Move";
    t1.onCompleteTarget = &object();
    eng::moveTo(find("Spoon"), xy(-0.256f, 1.6404f), t1);
    eng::moveTo(find("Bowl"), xy(-2.8644f, -0.3734f), timed(1, 0.3, eng::Ease::easeInBack));
}

void SceneFour::update() { shell::backKeyStepBack(engine()); }

eng::Sequence SceneFour::Spoon_Move() {
    co_await eng::seconds(0.5);
    // The hint sweeps towards the bowl once a second until the spoon is first dragged (the handler destroys it).
    if (auto* hint = find("indicator")) {
        hint->setLocalScale({1, 1, 0});
        auto t3 = timed(1, 0, eng::Ease::linear);
        t3.loop = eng::Loop::loop;
        eng::moveTo(hint, xy(-3.3306f, 0.79473f), t3);
    }
}

eng::Sequence SceneFour::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 6); }
