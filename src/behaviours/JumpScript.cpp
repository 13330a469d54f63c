/*
 * Starts one endless linear tween from where the object stands at start to a point 0.1 above it
 * and back.
 */
#include "behaviours/JumpScript.h"

#include "platform/scene/tween.h"

namespace behaviours {

DC_REGISTER_BEHAVIOUR(JumpScript);

void JumpScript::start() {
    eng::Vec3 p = object().position();
    eng::Axes to;
    to.x = p.x;
    to.y = p.y + 0.1f;
    to.z = 0;
    eng::TweenOptions opt;
    opt.time = 0.5;
    opt.ease = eng::Ease::linear;
    opt.loop = eng::Loop::pingPong;
    eng::moveTo(&object(), to, opt);
}

}  // namespace behaviours
