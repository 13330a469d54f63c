// Every sound the game plays, made from a recipe so the repo holds no recorded audio.
#pragma once

#include <string>
#include <vector>

namespace synth {

struct Clip {
    std::string name;
    int rate = 44100;
    std::vector<float> samples;  // mono, -1..1
    bool loops = false;          // made to repeat without a seam
    int bars = 0;                // music only: the loop is this many whole bars
    double barSeconds = 0;       // music only
};

// Names in the order they are written.
const std::vector<std::string>& clipNames();

// Renders one clip by name; throws std::invalid_argument for an unknown name. Same name, same samples.
Clip renderClip(const std::string& name);

// Recipes, split by kind.
Clip renderEffect(const std::string& name);
Clip renderMusic(const std::string& name);

}  // namespace synth
