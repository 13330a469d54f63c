// The game's side of the engine's configuration: its app id, where its scenes and art are, the header of its
// preference file. Every host (the window, sessions, tests, benchmarks) starts from engineConfig().
#pragma once

#include <filesystem>

#include "platform/engine.h"

namespace game {

// Where scenes-data/ and assets/ are: $DOLLCAKE_DATA when it holds them, the installed share/dollcake/ beside the
// executable, else the source tree.
std::filesystem::path dataRoot();
eng::EngineConfig engineConfig();
inline constexpr const char* kPrefsHeader = "dollcake-prefs 1";
inline constexpr const char* kAppFolder = "dollcake";  // the player's own folder (preferences)
inline constexpr const char* kAppName = "Doll Cake";   // the folder of the player's photos

}  // namespace game
