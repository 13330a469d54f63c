/*
 * Connects the game to an engine: it starts the game state, gives the engine callbacks that answer
 * questions about state fields, draggable objects and buttons, then installs the grown-ups'
 * settings and the ads.
 */
#include "game/install.h"

#include "behaviours/Drag.h"
#include "behaviours/SceneButton.h"
#include "game/ads_setup.h"
#include "platform/engine/engine.h"
#include "platform/session/session.h"
#include "shell/GrownUpSettings.h"
#include "state/GameManager.h"

namespace game {

void install(eng::Engine& engine) {
    state::GameManager::startOn(engine);
    // The state is looked up through the engine on each call, so no reference to it is held here.
    engine.gameState().get = [e = &engine](std::string_view f) { return state::GameManager::of(*e).get(f); };
    engine.gameState().set = [e = &engine](std::string_view f, std::string_view v) {
        return state::GameManager::of(*e).set(f, v);
    };
    engine.probes().draggable = [](const eng::Object& o) {
        return o.get<behaviours::Drag>() || o.get<behaviours::Drag1>();
    };
    engine.probes().button = [](const eng::Object& o) -> std::optional<eng::GameProbes::Button> {
        auto* b = o.get<behaviours::SceneButton>();
        if (!b) return std::nullopt;
        // ActionUp is read at the time of asking, so a message changed during play is the one
        // reported.
        return eng::GameProbes::Button{.enabled = b->enabled(), .releaseMessage = b->ActionUp};
    };
    engine.setRefusedLoadScene("MainMenu");
    shell::GrownUpSettings::install(engine);
    installAds(engine);
}

}  // namespace game
