/*
 * Plays a clip on an object's own audio source, adding a source if needed; a null object is
 * ignored.
 */
#include "shell/OwnSound.h"

#include "platform/scene/object.h"

namespace shell {

void playOwnSound(eng::Object* o, const std::string& clip) {
    if (!o) return;
    auto* audio = o->audio();
    if (!audio) {
        audio = &o->addAudio();
        audio->playOnStart = false;
    }
    audio->clip = clip;
    audio->play();
}

}  // namespace shell
