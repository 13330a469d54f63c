// SceneOne: the batter station. Eleven ingredients slide onto the table, are dragged into the bowl one at a time
// in a fixed order (each one pours with its own show: its row of sceneOnePours(), scenes/Pouring.h), then the
// mixer and the spoon drop in; mixing until the bowl's clip ends brings the stars and the Next button.
//
// Lives on "Scene_1"; it hands itself to every Drag it attaches. Progress is two counters and the scene objects.
#pragma once

#include "platform/engine/engine.h"

namespace scenes {

class SceneOne : public eng::Behaviour {
    DC_BEHAVIOUR(SceneOne)
public:
    int count = 0;          // ingredients finished: 11 when all are in, 12 once the tools came
    int sorting_order = 0;  // drawing order of the next bowl layer: 4 after set-up, 13 at the end

    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;
    void start() override;
    void update() override;

    void AddDrag();
    // The ingredients' tilt and pour messages (Rotate_*, Move_*, EggAdding*, WaitEgg*) come from the table.

    // Mixing: Drag calls these on every drag step while a tool is in the bowl.
    void Mixing();
    void Mixing1();
    void MixingCmplt_Func();
    void MixingCmplt_Func1();

    eng::Sequence Next_Btn();

private:
    void startMixing(bool mixer);
    void finishMixing();
};

}  // namespace scenes
