// Scene Three: the cream station. Seven ingredients are poured one by one (the pouring family, Scene Three's
// table, sceneThreePours()), a fruit is picked on the panel once the cream is in, and the mixer makes the cream
// in that fruit's colour.
#pragma once

#include <vector>

#include "platform/engine/engine.h"

namespace scenes {

class SceneThree : public eng::Behaviour {
    DC_BEHAVIOUR(SceneThree)
public:
    // Scene data.
    eng::ObjectRef Panel;                  // the fruit panel
    std::vector<eng::TemplateRef> M_Objts;  // fruit pieces: template n - 1 belongs to fruit button n

    // Progress.
    int count = 0;        // ingredients in; 7 = all, 8 = the mixer has come
    bool CreamIn = false;  // the cream's pour asks for the fruit panel
    eng::ObjectRef Obj_2;  // the fruit piece made last
    int btnpressed = 0;    // first fruit button pressed in this visit (0 = none)
    int countFruit = 0;    // presses of the current fruit

    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;
    void configure(const eng::Settings& s) override;
    void start() override;
    void update() override;

    void AddDrag();

    // The ingredients' tilt and pour messages (Rotate_*, Move_*) come from sceneThreePours().
    void Rotate_Water_Bottle();

    void Creat_Objs(int n);
    eng::Sequence Creat_Objs2();
    void Mixing();
    void MixingCmplt_Func();
    void Fill_Spoon();
    void Paused_Fun();
    void Resume_Fun();
    eng::Sequence Next_Btn();

private:
    bool waterTilted_ = false;  // the water bottle has been dropped and tilted once
};

}  // namespace scenes
