// Loading: the second level loader, with its own numbering (LevelValue 1..7 -> "Scene1".."Scene7"). After
// 0.2 s + the 4.5 s run of "DP" it loads the scene; any other value stays here.
// Back key (while held, once re-armed after the load): LevelValue - 1; 0 or more asks for build position 0,
// then 1..7 asks for that scene; the last request of the frame wins.
#pragma once

#include "platform/engine/engine.h"

namespace shell {

class Loading : public eng::Behaviour {
    DC_BEHAVIOUR(Loading)
public:
    void start() override;
    void update() override;
    eng::Sequence Loading11();
    void LeveLLOader();
    const eng::MessageTable& messages() const override;
};

}  // namespace shell
