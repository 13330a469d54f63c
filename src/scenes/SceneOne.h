// SceneOne: the batter station. Eleven ingredients slide onto the table, are dragged into the bowl one at a time
// in a fixed order (each one pours with its own show, see scenes/Pouring.h), then the mixer and the spoon drop in;
// mixing until the bowl's clip ends brings the stars and the Next button.
//
// Lives on "Scene_1"; Drag finds it through that name. Progress is two counters and the scene objects themselves.
#pragma once

#include "platform/engine.h"

class SceneOne : public eng::Behaviour {
    DC_BEHAVIOUR(SceneOne)
public:
    int count = 0;          // ingredients finished: 11 when all are in, 12 once the tools came
    int sorting_order = 0;  // drawing order of the next bowl layer: 4 after set-up, 13 at the end

    void start() override;
    void update() override;

    void AddDrag();

    // Tilts (called by Drag) and their pouring sequences (the tilt's completion message).
    void Rotate_Water_Bottle();
    void Rotate_milk_Bottle();
    void Rotate_Vanilla();
    void Rotate_Flour();
    void Rotate_Cream();
    void Rotate_plate();
    void Rotate_Baking_pow();
    void Rotate_sugar();
    void Rotate_salt();
    eng::Sequence Move_Water_Bottle();
    eng::Sequence Move_milk_Bottle();
    eng::Sequence Move_Vanilla();
    eng::Sequence Move_Flour();
    eng::Sequence Move_Cream();
    eng::Sequence Move_Butter();
    eng::Sequence Move_Baking_pow();
    eng::Sequence Move_sugar();
    eng::Sequence Move_salt();

    // The eggs crack themselves (Drag calls EggAdding1 for "Egg2", EggAdding for "Egg1").
    void EggAdding1();
    void EggAdding();
    eng::Sequence WaitEgg1();
    eng::Sequence WaitEgg();

    // Mixing: Drag calls these on every drag step while a tool is in the bowl.
    void Mixing();
    void Mixing1();
    void MixingCmplt_Func();
    void MixingCmplt_Func1();

    eng::Sequence Next_Btn();

    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;

private:
    void startMixing(bool mixer);
    void finishMixing();
    eng::Sequence crackEgg(const char* egg, const char* layer, const char* next, bool countBeforeSparkle);
};
