#include "behaviours/ScaleScript.h"

#include "platform/tween.h"

DC_REGISTER_BEHAVIOUR(ScaleScript);

void ScaleScript::start() {
    eng::Vec3 s = object().localScale();
    eng::Axes to;
    to.x = s.x + 0.1f;
    to.y = s.y + 0.1f;
    eng::TweenOptions opt;
    opt.time = 0.5;
    opt.ease = eng::Ease::linear;
    opt.loop = eng::Loop::pingPong;
    eng::scaleTo(&object(), to, opt);
}
