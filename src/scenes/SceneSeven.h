// Scene Seven: the finished doll cake is eaten bite by bite; after eight bites the end buttons come in.
// While the cake is whole (before the first bite, again after Eat Again) the camera button "Camera_Btn" sits
// beside it: TakePhoto keeps a picture of the cake, the doll and her skirt on the background (nothing else) in
// the photo store, flashes the screen and flies the picture into the frame icon "Photo_Icon"; when it cannot be
// kept, the gentle "no" picture "Photo_No" shows instead and one line says why. A tap on the frame icon (ShowPhoto;
// the scene gives the icon its button) shows the newest kept photo big for a moment, flying out of the frame and
// back; with none kept yet the frame gives a soft shake and a "not yet".
#pragma once

#include "platform/engine/engine.h"

namespace scenes {

class SceneSeven : public eng::Behaviour {
    DC_BEHAVIOUR(SceneSeven)
public:
    static constexpr int kBitesForFinale = 8;

    void start() override;
    void update() override;

    eng::Sequence TakePhoto();
    eng::Sequence ShowPhoto();
    eng::Sequence TapToEat();
    eng::Sequence EatAgain_Btn();
    eng::Sequence Home_Btn();
    eng::Sequence Replay_Btn();
    eng::Sequence RateUs_Btn();

    const eng::MessageTable& messages() const override;
};

}  // namespace scenes
