// BlinkAnimation: shows a short list of frames one after another on its own sprite (a blink, a twinkle), once or
// over and over. Each frame appears `time` seconds after the one before (the first `time` after the start).
// Scene data: animArray [frame names], time (0.5), loop (false).
// statCardAnimation (message) starts one more forward run; repeatAnimation(name) plays the frames backwards
// once on the named object. Runs never stop each other: two on one sprite interleave.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace behaviours {

class BlinkAnimation : public eng::Behaviour {
    DC_BEHAVIOUR(BlinkAnimation)
public:
    std::vector<std::string> animArray;
    float time = 0.5f;
    bool loop = false;

    void configure(const eng::Settings& s) override;
    void start() override;
    void repeatAnimation(const std::string& name);
    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;

    eng::Sequence waitforAnim();
    eng::Sequence repeatAnimation2(std::string name);

private:
    void statCardAnimation() { waitforAnim(); }
};

}  // namespace behaviours
