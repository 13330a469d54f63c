// StepStandIn: a placeholder controller for a making scene, so the path through the game can be walked (and
// tested on fixture scenes) with the shell's real leaving, back-key and pause rules. It offers the leaving
// buttons of every step and the controller pause pair.
// Scene data: nextLevel (LevelValue its Next_Btn sets; 0 = no Next), backKey (true in Scenes One to Five),
// resumePanel ("never", "panelOn" like Scene Three, "always" like Scenes Five and Six), Panel {"ref"}.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class StepStandIn : public eng::Behaviour {
    DC_BEHAVIOUR(StepStandIn)
public:
    int nextLevel = 0;
    bool backKey = false;
    std::string resumePanel = "never";
    eng::ObjectRef Panel;

    void configure(const eng::Settings& s) override;
    void update() override;
    eng::Sequence Next_Btn();
    eng::Sequence Home_Btn();
    eng::Sequence Replay_Btn();
    eng::Sequence RateUs_Btn();
    eng::Sequence EatAgain_Btn();
    void Paused_Fun();
    void Resume_Fun();
    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;

    int eatAgainCount = 0;
};
