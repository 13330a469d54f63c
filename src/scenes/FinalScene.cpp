/*
 * Turns a press inside the cake's bounds into a bite: a copy of the mask at that point, a burst of
 * stars, a sound and one more on EatCount.
 */
#include "scenes/FinalScene.h"

#include "platform/engine/engine.h"
#include "platform/scene/kit.h"
#include "state/GameManager.h"

namespace scenes {

void FinalScene::AddMask(eng::Engine& e, float x, float y) {
    eng::log("Rect Start");
    if (onCake(x, y)) {
        eng::Object* bite = nullptr;
        if (auto* mask = e.find("DepthMask")) {
            bite = e.instantiate(*mask);
            if (bite) {
                bite->setPosition({x, y, 0});
                bite->setRotation(0);
            }
        }
        kit::burst(e.find("Particle_Star"));
        kit::play(e.find("Eatingsound"));
        if (auto* parent = e.find("Mask"); parent && bite) bite->setParent(parent, true);
        eng::log("In To The Rect Start");
        // The bite counts even when there was no mask to copy.
        state::GameManager::of(e).EatCount += 1;
    }
    eng::log("Rect End");
}

}  // namespace scenes
