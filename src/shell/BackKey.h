// The device's back key as the scenes use it.
//
//   if (shell::backKeyHeld(engine())) ...  true on every frame the key is down (holding repeats the action), but
//                                          only once the key has been let go since the current scene was loaded
//                                          (Input::backKeyHeld: one press must not walk back through several
//                                          making steps).
//   shell::backKeyStepBack(engine());      Scenes One to Five: while held, load the build position one below the
//                                          current one (the previous making step; "MainMenu" from "Scene1").
#pragma once

#include "platform/engine/engine.h"

namespace shell {

inline bool backKeyHeld(eng::Engine& e) { return e.input().backKeyHeld(); }
inline void backKeyStepBack(eng::Engine& e) {
    if (backKeyHeld(e)) e.loadScene(e.currentBuildIndex() - 1);
}

}  // namespace shell
