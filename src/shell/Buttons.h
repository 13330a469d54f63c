// Switching scene buttons off and on by object name.
//
//   shell::setButtonEnabled("Next_Btn", false);   // the object keeps its look and ignores the finger
//   shell::setButtonEnabled(obj, true);            // on again (its press state is cleared)
// An object that is not found among the active objects, or that has no scene button, is skipped silently.
#pragma once

#include <string_view>

namespace eng { class Object; }

namespace shell {
void setButtonEnabled(eng::Object* object, bool on);
void setButtonEnabled(std::string_view objectName, bool on);
}  // namespace shell
