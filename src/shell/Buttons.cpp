/*
 * Sets the enabled flag on every SceneButton an object carries; the overload by name passes its
 * lookup result on, so the null check covers both.
 */
#include "shell/Buttons.h"

#include "behaviours/SceneButton.h"
#include "platform/engine.h"

namespace shell {

void setButtonEnabled(eng::Object* object, bool on) {
    if (!object) return;
    for (auto* b : object->getAll<SceneButton>()) b->setEnabled(on);
}

void setButtonEnabled(std::string_view objectName, bool on) { setButtonEnabled(eng::find(objectName), on); }

}  // namespace shell
