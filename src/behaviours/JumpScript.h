// JumpScript: bobs its object up by 0.1 and back, 0.5 s each way, for as long as it exists. The tween aims at
// depth 0, so an object placed at another depth drifts to 0 and back as it bobs.
#pragma once

#include "platform/engine/engine.h"

namespace behaviours {

class JumpScript : public eng::Behaviour {
    DC_BEHAVIOUR(JumpScript)
public:
    void start() override;
};

}  // namespace behaviours
