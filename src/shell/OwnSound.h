// A control's own sound: the clip played on the control's own audio source (one is added when it has none), so
// that a tap that opens nothing is still answered, and a session can hear it (expect playing NAME true).
#pragma once

#include <string>

namespace eng { class Object; }

namespace shell {

void playOwnSound(eng::Object* o, const std::string& clip);

}  // namespace shell
