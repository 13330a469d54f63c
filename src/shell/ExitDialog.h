// ExitDialog: the main menu's leave-the-game card ("ExitDialog", resting at world x -10). While the back key is
// held, and when the menu's door (Quitbtn) is tapped, it slides in to x 0 and switches off the menu's buttons
// under it. Messages: YesBtn (open the store page, slide out, buttons back on), NoBtn (the dialog's own door:
// quit at once), XBtn (slide out, buttons back on).
#pragma once

#include "platform/engine/engine.h"

namespace shell {

class ExitDialog : public eng::Behaviour {
    DC_BEHAVIOUR(ExitDialog)
public:
    void update() override;
    void Open();  // slide in, the menu's buttons off
    void YesBtn();
    void NoBtn();
    void XBtn();
    const eng::MessageTable& messages() const override;

private:
    void slideTo(float x);
};

}  // namespace shell
