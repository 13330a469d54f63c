// Paused_Menu: the pause panel of the making scenes that do not drive it from their own controller.
// Scene buttons send it: Paused_Fun, Resume_Fun, Home_Fun, Back_Fun, Restart_Fun, Social_Buttons (1, 2, 3).
// Objects it finds by name: "P_Bg", "Paused_Menu", "P_Resume_X", "Next_Btn" (see shell/PausePanel.h), and the
// card's heart, share and more buttons "Social_Buttons1" to "Social_Buttons3": they open nothing, and each answers
// a tap with a little show of its own (its own sound, and a hop, a spin or a wobble) that ends where it began.
#pragma once

#include <array>

#include "platform/engine/engine.h"

namespace shell {

class Paused_Menu : public eng::Behaviour {
    DC_BEHAVIOUR(Paused_Menu)
public:
    void Paused_Fun();
    void Resume_Fun();
    eng::Sequence Home_Fun();
    eng::Sequence Back_Fun();
    eng::Sequence Restart_Fun();
    void Social_Buttons(int button);
    eng::Sequence Facebook_Page();
    eng::Sequence G_Plus_Page();
    eng::Sequence More_Page();
    const eng::MessageTable& messages() const override;

private:
    struct Rest {
        eng::Vec3 position{};
        float rotation = 0;
        bool known = false;
    };
    eng::Object* atRest(int button);  // the button, put back where its show begins
    std::array<Rest, 3> rest_{};
};

}  // namespace shell
