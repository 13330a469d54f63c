// Scene Six: the player picks a skirt pattern, which replaces the plain cake around the doll of Scene Five.
#pragma once

#include "platform/engine/engine.h"
#include "scenes/SceneFive.h"

namespace scenes {

class SceneSix : public eng::Behaviour {
    DC_BEHAVIOUR(SceneSix)
public:
    eng::ObjectRef Panel;  // the skirt buttons; hidden while the pause card is up

    void configure(const eng::Settings& s) override;
    // The frames start() picks from the player's earlier choices (its art is made before the scene comes).
    static eng::ShownFrames shownAtStart(eng::Engine& e);
    void start() override;

    void Skirt_Change(int val);
    void Paused_Fun();
    void Resume_Fun();
    eng::Sequence Next_Btn();

    const eng::MessageTable& messages() const override;
};

}  // namespace scenes
