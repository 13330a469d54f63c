// MainMenu: when the menu opens it asks for the bottom banner, sets LevelValue to 0, switches the music between
// "Bg_Sound1" and "Bg_Sound2" (objects kept from the splash, see BgSoundScript) and makes "Play" bounce and wobble.
// Messages: Play_Btn, policy, Quitbtn (brings in the exit dialog); Gallery_Btn (the photos, scene "Gallery") and GrownUps_Btn (the grown-ups'
// corner, scene "Corner", behind the grown-ups' gate).
//
// BgSoundScript: marks its object to survive scene loads (the music plays on through every scene). The music
// objects live in the splash, which is entered once, so no copies pile up.
#pragma once

#include "platform/engine/engine.h"

namespace shell {

class MainMenu : public eng::Behaviour {
    DC_BEHAVIOUR(MainMenu)
public:
    void start() override;
    eng::Sequence Play_Btn();
    void policy();
    void Quitbtn();
    eng::Sequence Gallery_Btn();
    void GrownUps_Btn();
    const eng::MessageTable& messages() const override;
};

class BgSoundScript : public eng::Behaviour {
    DC_BEHAVIOUR(BgSoundScript)
public:
    void awake() override;
};

}  // namespace shell
