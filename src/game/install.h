// Makes an engine ready for the game: a fresh game state reachable by field name, and the ads SDK.
#pragma once

namespace eng {
class Engine;
struct AdsControl;
}  // namespace eng

namespace game {
void install(eng::Engine& engine);
eng::AdsControl* adsControl(eng::Engine& engine);  // null when the game runs without ads
}  // namespace game
