// Scene Seven: the finished doll cake is eaten bite by bite; after eight bites the end buttons come in.
#pragma once

#include "platform/engine.h"

class SceneSeven : public eng::Behaviour {
    DC_BEHAVIOUR(SceneSeven)
public:
    static constexpr int kBitesForFinale = 8;

    void start() override;
    void update() override;

    eng::Sequence TapToEat();
    eng::Sequence EatAgain_Btn();
    eng::Sequence Home_Btn();
    eng::Sequence Replay_Btn();
    eng::Sequence RateUs_Btn();

    const eng::MessageTable& messages() const override;
};
