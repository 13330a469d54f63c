#include "shell/BackKey.h"

#include <cstdint>

#include "platform/engine.h"

namespace shell {
namespace {
struct Guard {
    eng::Engine* engine = nullptr;
    int hook = 0;
    std::uint32_t armedGeneration = 0;  // the scene generation in which the key was last seen up
    bool armed = false;
    std::uint64_t lastFrame = 0;  // a new engine at the old one's address starts again from frame 0
};
Guard guard;

void watch() {
    auto* e = guard.engine;
    if (e && !e->input().backKeyDown()) {
        guard.armedGeneration = e->sceneGeneration();
        guard.armed = true;
    }
}
}  // namespace

void installBackKeyGuard(eng::Engine& e) {
    if (guard.engine == &e && e.frameCount() >= guard.lastFrame) {
        guard.lastFrame = e.frameCount();
        return;
    }
    guard = Guard{};
    guard.engine = &e;
    guard.hook = e.addFrameHook(watch);
    // Installed late (by a first query): assume the key was up when this scene was loaded.
    guard.armedGeneration = e.sceneGeneration();
    guard.armed = true;
    guard.lastFrame = e.frameCount();
}

bool backKeyHeld() {
    auto* e = eng::Engine::currentOrNull();
    if (!e) return false;
    installBackKeyGuard(*e);
    watch();
    return e->input().backKeyDown() && guard.armed && guard.armedGeneration == e->sceneGeneration();
}

void backKeyStepBack(eng::Engine& e) {
    if (backKeyHeld()) e.loadScene(e.currentBuildIndex() - 1);
}

}  // namespace shell
