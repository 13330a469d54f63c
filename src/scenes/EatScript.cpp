#include "scenes/EatScript.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(EatScript);

void EatScript::onPress() {
    auto& in = engine().input();
    offset = engine().camera().screenToWorld(in.pointerScreen(), screenPoint.z);
    fsScript.AddMask(engine(), offset.x, offset.y);
    // A finger needs no pointer on screen; a mouse does, or the end buttons would have to be found blind.
    if (in.pointerIsTouch()) in.setCursorVisible(false);
    else in.setCursorVisible(true);
    raise(down_);
}

void EatScript::raise(const List& l) {
    auto copy = l;  // a subscriber may unsubscribe while it runs
    for (auto& [key, cb] : copy)
        if (cb) cb();
}

const eng::FieldTable& EatScript::fields() const {
    static const eng::FieldTable t{eng::field<&EatScript::offset>("offset"),
                                   eng::field<&EatScript::screenPoint>("screenPoint")};
    return t;
}

}  // namespace scenes
