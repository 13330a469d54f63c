// Scene Four: the cream made in Scene Three is spread over the baked cake with a spoon.
//
// The controller only prepares the scene and its entrance; loading the spoon in the bowl and colouring the cake
// are rules of the drag handler for items tagged "Scene4_Item".
#pragma once

#include "platform/engine/engine.h"

namespace scenes {

class SceneFour : public eng::Behaviour {
    DC_BEHAVIOUR(SceneFour)
public:
    // The frames start() picks from the player's earlier choices (its art is made before the scene comes).
    static eng::ShownFrames shownAtStart(eng::Engine& e);
    void start() override;
    void update() override;

    eng::Sequence Spoon_Move();
    eng::Sequence Next_Btn();

    const eng::MessageTable& messages() const override;
};

}  // namespace scenes
