// The game state of one run: the player's choices and the number of the scene to go to next, outliving every
// scene. Each engine holds its own (Engine::keep); game::install gives it a fresh one, so a new run (the game,
// a session, a test) starts from the initial values. Below the shell and the behaviours: every floor reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/core.h"

namespace eng {
class Engine;
}

namespace state {

class GameManager {
public:
    // The run's state on this engine; an engine the game was not installed on gets one on first use.
    static GameManager& of(eng::Engine& engine);
    // A fresh state for a new run on this engine (game::install).
    static GameManager& startOn(eng::Engine& engine);

    eng::Vec3 Position{0, 0, 0};
    int i_isObj = 1;
    int i_Doll = 1;
    int i_Skirt = 1;
    int EatCount = 0;
    bool CheckIn = false;
    bool PanelOn = false;
    int LevelValue = 0;

    // The shell's part of the run: the outside addresses the last AppLinks object gave, and the ad calls the
    // shell made ("ShowBanner SMARTBANNER BOTTOM_CENTER", ...; tests read them).
    std::string storePage, privacyPage;
    std::vector<std::string> adCalls;

    // Read and write by field name (sessions: `game FIELD VALUE`, `expect game FIELD VALUE`).
    std::optional<std::string> get(std::string_view field) const;
    bool set(std::string_view field, std::string_view value);
};

}  // namespace state
