/*
 * Steps a sprite through a list of frame names in coroutines that wait before each frame: the
 * forward run starts itself again while loop is set, the backward run plays once on an object
 * found by name.
 */
#include "behaviours/BlinkAnimation.h"

namespace behaviours {

DC_REGISTER_BEHAVIOUR(BlinkAnimation);

void BlinkAnimation::configure(const eng::Settings& s) {
    animArray = s.getStrings("animArray");
    time = s.getFloat("time", time);
    loop = s.getBool("loop", loop);
}

const eng::MessageTable& BlinkAnimation::messages() const {
    static const eng::MessageTable t{
        eng::method<&BlinkAnimation::statCardAnimation>("statCardAnimation"),
        eng::method<&BlinkAnimation::waitforAnim>("waitforAnim"),
    };
    return t;
}

const eng::FieldTable& BlinkAnimation::fields() const {
    static const eng::FieldTable t{eng::field<&BlinkAnimation::time>("time"),
                                   eng::field<&BlinkAnimation::loop>("loop")};
    return t;
}

void BlinkAnimation::start() { waitforAnim(); }

void BlinkAnimation::repeatAnimation(const std::string& name) { repeatAnimation2(name); }

eng::Sequence BlinkAnimation::waitforAnim() {
    if (animArray.empty()) co_return;
    for (const auto& frame : animArray) {
        co_await eng::seconds(time);
        auto* sprite = object().sprite();
        if (!sprite) co_return;
        sprite->setFrame(frame);
    }
    // Starts a fresh run. The empty-list return above matters here: with no frames and loop set,
    // runs would follow each other without a single wait.
    if (loop) waitforAnim();
}

eng::Sequence BlinkAnimation::repeatAnimation2(std::string name) {
    if (animArray.empty()) co_return;
    for (auto it = animArray.rbegin(); it != animArray.rend(); ++it) {
        co_await eng::seconds(time);
        // Found again after each wait, because the object may have gone meanwhile; the run then
        // ends.
        auto* target = find(name);
        if (!target || !target->sprite()) co_return;
        target->sprite()->setFrame(*it);
    }
}

}  // namespace behaviours
