/*
 * Polls the scale of each target on update, compares it with the flag kept from the update before,
 * and shakes a target that went from hidden to shown.
 */
#include "behaviours/AppearWobble.h"

#include <cmath>

#include "platform/scene/tween.h"

namespace behaviours {

DC_REGISTER_BEHAVIOUR(AppearWobble);

namespace {
bool shown(const eng::Object* o) {
    if (!o) return false;
    eng::Vec3 s = o->localScale();
    return std::abs(s.x) > 0.01f && std::abs(s.y) > 0.01f;
}
}  // namespace

void AppearWobble::configure(const eng::Settings& s) { targets = s.getStrings("targets"); }

void AppearWobble::update() {
    if (targets.empty()) targets.push_back(object().name());
    // Keeps one flag per target, at the same index; flags already stored survive the resize, so a
    // later update does not forget what was shown.
    wasShown_.resize(targets.size(), false);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        eng::Object* o = find(targets[i]);
        const bool now = shown(o);
        // Shown from the start is no appearance: only a change from hidden counts.
        if (now && !wasShown_[i] && !first_ && !eng::hasTween(o, eng::TweenKind::shake))
            eng::shakeRotation(o, {0, 0, 5}, {.time = 0.7, .ease = eng::Ease::easeInExpo, .loop = eng::Loop::pingPong});
        wasShown_[i] = now;
    }
    first_ = false;
}

}  // namespace behaviours
