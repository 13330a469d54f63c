/*
 * Reads the object's scale once at start and tweens from it: a scale of 1 swings between 1 and
 * 1.1.
 */
#include "behaviours/ScaleScript.h"

#include "platform/scene/tween.h"

namespace behaviours {

DC_REGISTER_BEHAVIOUR(ScaleScript);

void ScaleScript::start() {
    eng::Vec3 s = object().localScale();
    eng::scaleTo(&object(), {.x = s.x + 0.1f, .y = s.y + 0.1f},
                 {.time = 0.5, .ease = eng::Ease::linear, .loop = eng::Loop::pingPong});
}

}  // namespace behaviours
