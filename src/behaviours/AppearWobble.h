// AppearWobble: the little wobble every Next button makes when it appears (its scale goes from zero to shown),
// so a child's eye is drawn to it. A wobble already running (one a controller started) is left alone.
// Scene data: targets [names] (default: its own object).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace behaviours {

class AppearWobble : public eng::Behaviour {
    DC_BEHAVIOUR(AppearWobble)
public:
    std::vector<std::string> targets;

    void configure(const eng::Settings& s) override;
    void update() override;

private:
    std::vector<bool> wasShown_;
    bool first_ = true;
};

}  // namespace behaviours
