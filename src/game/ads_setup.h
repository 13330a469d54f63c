// Puts the simulated ads SDK in place for an engine (the game and its sessions), and offers sessions their
// `ads ...`, `expect ad ...` and `expect banner ...` commands. Both belong to the engine (Engine::keep) and end
// with it.
#pragma once

namespace eng {
class Engine;
struct AdsControl;
}  // namespace eng

namespace game {

// A fresh run of the game's advertising on this engine: the ad manager's class-wide state starts over and the
// simulated SDK (drawn through the engine's overlays) answers its requests. Its session controls are
// game::adsControl (game/install.h).
void installAds(eng::Engine& engine);

}  // namespace game
