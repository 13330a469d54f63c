// The device's back key as the scenes use it.
//
//   if (shell::backKeyHeld()) ...        true on every frame the key is down (holding repeats the action), but
//                                        only once the key has been let go since the current scene was loaded.
//   shell::backKeyStepBack(engine());    Scenes One to Five: while held, load the build position one below the
//                                        current one (the previous making step; "MainMenu" from "Scene1").
//
// Why the guard: a press on a phone lasts several frames, and a scene that tests "down" every frame would act on
// the same press again right after the previous scene acted on it, so one press walked back through several
// making steps. Now every scene load re-arms the key: it must be released and pressed again.
// installBackKeyGuard(engine) watches the key once a frame; the game calls it at start-up, and the first call of
// backKeyHeld() installs it too.
#pragma once

namespace eng { class Engine; }

namespace shell {
void installBackKeyGuard(eng::Engine& e);
bool backKeyHeld();
void backKeyStepBack(eng::Engine& e);
}  // namespace shell
