/*
 * Slides "DP" across and, when the slide ends, loads the scene whose number is in LevelValue. The
 * back key steps that shared number down and asks for a scene from update() instead, without
 * waiting for the slide.
 */
#include "shell/LevelLoader.h"

#include <string>

#include "platform/scene/tween.h"
#include "shell/BackKey.h"
#include "state/GameManager.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(Loading);

namespace {
bool inLoadingNumbering(int v) { return v >= 1 && v <= 7; }
}

const eng::MessageTable& Loading::messages() const {
    static const eng::MessageTable t{eng::method<&Loading::LeveLLOader>("LeveLLOader")};
    return t;
}

void Loading::start() {
    Loading11();
    if (auto* dp = find("DP")) {
        // The callback keeps an object reference and looks Loading up again, so it does nothing if
        // either is gone after 4.5 s.
        eng::ObjectRef self(&object());
        eng::moveX(dp, 5.2f, 4.5).setOnComplete([self] {
            if (auto* o = self.get())
                if (auto* l = o->get<Loading>()) l->LeveLLOader();
        });
    }
}

eng::Sequence Loading::Loading11() { co_await eng::seconds(0.2); }

void Loading::LeveLLOader() {
    int v = state::GameManager::of(engine()).LevelValue;
    if (inLoadingNumbering(v)) engine().loadScene("Scene" + std::to_string(v));
}

void Loading::update() {
    if (!shell::backKeyHeld(engine())) return;
    auto& gm = state::GameManager::of(engine());
    // From 4 the value becomes 3, asking for build position 0 and then "Scene3"; from 1 it becomes
    // 0, asking for position 0 alone.
    gm.LevelValue -= 1;
    if (gm.LevelValue >= 0) engine().loadScene(0);
    if (inLoadingNumbering(gm.LevelValue)) engine().loadScene("Scene" + std::to_string(gm.LevelValue));
}

}  // namespace shell
