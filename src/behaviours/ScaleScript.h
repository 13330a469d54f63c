// ScaleScript: pulses its object by an absolute 0.1 on x and y (not a ratio), 0.5 s each way, endlessly.
#pragma once

#include "platform/engine/engine.h"

namespace behaviours {

class ScaleScript : public eng::Behaviour {
    DC_BEHAVIOUR(ScaleScript)
public:
    void start() override;
};

}  // namespace behaviours
