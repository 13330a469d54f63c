// Scene Two: the batter is poured into the mold, the mold is baked in the oven and the cake comes out.
//
// The controller keeps no fields: the step's progress lives in the scene objects (their frames, orders,
// alphas, which of them still exist or are draggable), in the open button's message and enabled flag, and in
// GameManager::CheckIn. The drags themselves and their targets belong to Drag, which calls back into
// Rotate_Bowl, Move_Back and Move_Back1.
#pragma once

#include "platform/engine/engine.h"

namespace scenes {

class SceneTwo : public eng::Behaviour {
    DC_BEHAVIOUR(SceneTwo)
public:
    void start() override;
    void update() override;

    // Called by Drag when the bowl has reached the mold.
    void Rotate_Bowl();
    eng::Sequence Move_Bowl();
    eng::Sequence Moving_Mold();
    // First press of the open button.
    eng::Sequence Oven_Open();
    // Called by Drag when the mold has reached the oven.
    void Move_Back();
    eng::Sequence Move_BackOven();
    eng::Sequence Baking_Start();
    // Press of the open button once the cake is baked.
    eng::Sequence Open_oven1();
    // Called by Drag when the cake has reached the table.
    void Move_Back1();
    eng::Sequence Move_BackOven1();
    eng::Sequence Next_Btn();

    const eng::MessageTable& messages() const override;
};

}  // namespace scenes
