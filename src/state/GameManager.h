// The one game state that outlives every scene and carries the player's choices and the number of the scene to
// go to next. Created on the first read of Instance(); never stored. A new run (the game's set-up, a session, a
// test) starts it afresh in one place, resetForNewRun(). Below the shell and the behaviours: every floor reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/core.h"

class GameManager {
public:
    static GameManager& Instance();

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

    // Back to the initial values: for tests and for a session, which starts like a fresh launch.
    static void resetForNewRun();

private:
    GameManager() = default;
    static GameManager* instance;
};
