/*
 * Plays the click, stores a new LevelValue if one is given, and acts after a fixed wait. Each
 * function is a coroutine, so its caller carries on during the wait.
 */
#include "shell/Leaving.h"

#include "platform/engine/engine.h"
#include "state/GameManager.h"

namespace shell {

void playClick() {
    if (auto* c = eng::find("Click_S"); c && c->audio()) c->audio()->play();
}

// The scene name is taken by value because it is needed again after the wait, when a caller's
// temporary would be gone.
eng::Sequence leaveScene(eng::Behaviour& self, std::string scene, std::optional<int> levelValue) {
    playClick();
    if (levelValue) state::GameManager::of(self.engine()).LevelValue = *levelValue;
    self.engine().prepareScene(scene);  // its art gets ready during the wait
    co_await eng::seconds(kLeaveWait);
    self.engine().loadScene(scene);
}

eng::Sequence leaveToBuildIndex(eng::Behaviour& self, int buildIndex, std::optional<int> levelValue) {
    playClick();
    if (levelValue) state::GameManager::of(self.engine()).LevelValue = *levelValue;
    co_await eng::seconds(kLeaveWait);
    self.engine().loadScene(buildIndex);
}

eng::Sequence clickThen(eng::Behaviour& self, std::function<void()> then) {
    (void)self;
    playClick();
    co_await eng::seconds(kLeaveWait);
    if (then) then();
}

}  // namespace shell
