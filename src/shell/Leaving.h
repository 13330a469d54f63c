// How a scene is left: one shape for every leaving button.
//
//   eng::Sequence SceneTwo::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 4); }
//
// leaveScene(self, scene, levelValue): plays "Click_S" (the scene's click object, found by name), sets
// GameManager::LevelValue when a value is given, waits 0.5 s of game time, then loads the scene by name. The
// sequence belongs to `self`, so it ends if the scene goes away first. Leave `levelValue` out to keep it as is.
//
//   shell::leaveToBuildIndex(self, index)  the same, loading a build position instead of a name.
//   shell::clickThen(self, fn)             click, 0.5 s, then fn() (rate, eat again: the scene stays).
//   shell::playClick()                     just the click.
//
// Replay in the last scene: shell::leaveScene(*this, "Scene1", 2). Going straight to "Scene1" used to keep the
// finished cake's LevelValue (8), so the pause panel's Back there led to "Scene6"; 2 is what Play sets for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/sequence.h"

namespace shell {

inline constexpr double kLeaveWait = 0.5;

void playClick();
eng::Sequence leaveScene(eng::Behaviour& self, std::string scene, std::optional<int> levelValue = std::nullopt);
eng::Sequence leaveToBuildIndex(eng::Behaviour& self, int buildIndex, std::optional<int> levelValue = std::nullopt);
eng::Sequence clickThen(eng::Behaviour& self, std::function<void()> then);

}  // namespace shell
