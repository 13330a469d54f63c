// The game's side of the engine's configuration: its app id, where its scenes and art are, the header of its
// preference file, how its photos' names start. Every host (the window, sessions, tests, benchmarks) starts from
// engineConfig().
#pragma once

#include <filesystem>

#include "platform/engine/engine.h"

namespace game {

// Where scenes-data/, assets/ (art, sounds, the font, the licences) and icon.svg are: $DOLLCAKE_DATA when it holds
// them; else the installed data folder, found relative to the executable's own folder; else, in a build tree, the
// dollcake-data folder beside the executable. Never a path of the machine the game was built on.
std::filesystem::path dataRoot();
eng::EngineConfig engineConfig();
inline constexpr const char* kPrefsHeader = "dollcake-prefs 1";
inline constexpr const char* kAppFolder = "dollcake";  // the player's own folder (preferences)
inline constexpr const char* kAppName = "Doll Cake";   // the folder of the player's photos
inline constexpr const char* kPhotoPrefix = "doll-cake-";  // every photo's file name starts so
inline constexpr const char* kAppId = DOLLCAKE_APP_ID;  // also the window's class: the desktop entry's name

}  // namespace game
