#include "scenes/SceneFour.h"

#include <string>

#include "behaviours/Drag.h"
#include "platform/scene/tween.h"
#include "shell/BackKey.h"
#include "state/GameManager.h"
#include "shell/Leaving.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(SceneFour);

const eng::MessageTable& SceneFour::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneFour::Spoon_Move>("Spoon_Move"),
        eng::method<&SceneFour::Next_Btn>("Next_Btn"),
    };
    return t;
}

// The bowl shows the cream of the fruit picked in Scene Three.
eng::ShownFrames SceneFour::shownAtStart(eng::Engine& e) {
    return {{"cream", "c" + std::to_string(state::GameManager::of(e).i_isObj)}};
}

void SceneFour::start() {
    for (auto& [name, frame] : shownAtStart(engine()))
        if (auto* o = find(name); o && o->sprite()) o->sprite()->setFrame(frame);

    // Draggable at once, while it is still flying in.
    behaviours::Drag::attach(find("Spoon"), {.controller = &object()});

    eng::moveTo(find("Spoon"), {.x = -0.256f, .y = 1.6404f},
                {.time = 1, .delay = 0.5, .ease = eng::Ease::easeInBack, .onComplete = "Spoon_Move",
                 .onCompleteTarget = &object()});
    eng::moveTo(find("Bowl"), {.x = -2.8644f, .y = -0.3734f}, {.time = 1, .delay = 0.3, .ease = eng::Ease::easeInBack});
}

void SceneFour::update() { shell::backKeyStepBack(engine()); }

eng::Sequence SceneFour::Spoon_Move() {
    co_await eng::seconds(0.5);
    // The hint sweeps towards the bowl once a second until the spoon is first dragged (the handler destroys it).
    if (auto* hint = find("indicator")) {
        hint->setLocalScale({1, 1, 0});
        eng::moveTo(hint, {.x = -3.3306f, .y = 0.79473f}, {.time = 1, .ease = eng::Ease::linear, .loop = eng::Loop::loop});
    }
}

eng::Sequence SceneFour::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 6); }

}  // namespace scenes
