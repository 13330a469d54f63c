/*
 * Lists the clip names and routes a requested one to the music or effect recipes.
 */
#include "clips.hpp"

#include <algorithm>

namespace synth {

const std::vector<std::string>& clipNames() {
    static const std::vector<std::string> names{
        "Click_S",  "milk_S",  "Flour_S",   "salt_S",    "Egg_S",      "Particle_S",  "Particle_Sound",
        "Mixing",   "Mixing_S", "Blender_S", "cream_S",  "oven_open",  "Timer_S",     "welldone_S",
        "Eatingsound", "Shutter_S", "NotYet_S", "Splash_S", "Bg_Sound1", "Bg_Sound2",
    };
    return names;
}

Clip renderClip(const std::string& name) {
    // Only the prefix counts, so an unlisted Bg_Sound3 also goes to renderMusic; other unknown
    // names make renderEffect throw.
    if (name.starts_with("Bg_Sound")) return renderMusic(name);
    return renderEffect(name);
}

}  // namespace synth
