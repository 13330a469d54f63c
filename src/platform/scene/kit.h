// The scene code's null-safe shorthands: each does nothing when the object, or the part it touches, is absent,
// so a rule reads `kit::play(find("Egg_S"))` whatever the scene holds.
#pragma once

#include <string>

#include "platform/scene/object.h"

namespace kit {

inline void play(eng::Object* o) {
    if (o && o->audio()) o->audio()->play();
}
inline void stop(eng::Object* o) {
    if (o && o->audio()) o->audio()->stop();
}
inline bool playing(const eng::Object* o) { return o && o->audio() && o->audio()->isPlaying(); }
inline void burst(eng::Object* o) {
    if (o && o->particles()) o->particles()->play();
}
inline void halt(eng::Object* o) {
    if (o && o->particles()) o->particles()->stop();
}
inline void frame(eng::Object* o, const std::string& name) {
    if (o && o->sprite()) o->sprite()->setFrame(name);
}
inline void order(eng::Object* o, int drawingOrder) {
    if (o && o->sprite()) o->sprite()->order = drawingOrder;
}

}  // namespace kit
