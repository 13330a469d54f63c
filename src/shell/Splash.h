// loadZero: the splash scene (build position 0). After 4 s it begins loading "MainMenu" in the background; the
// progress marker "DP" runs to x 5.2 over 4.5 s. The back key does nothing here.
#pragma once

#include "platform/engine/engine.h"

namespace shell {

class loadZero : public eng::Behaviour {
    DC_BEHAVIOUR(loadZero)
public:
    void start() override;
    eng::Sequence Loading11();
};

}  // namespace shell
