/*
 * Shows the doll and cake from choices kept in GameManager, then waits for a skirt message, which
 * stores the pick, swaps the pictures and calls showNext().
 */
#include "scenes/SceneSix.h"

#include "state/GameManager.h"
#include "shell/Leaving.h"
#include "shell/PausePanel.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(SceneSix);

const eng::MessageTable& SceneSix::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneSix::Skirt_Change>("Skirt_Change"),
        eng::method<&SceneSix::Paused_Fun>("Paused_Fun"),
        eng::method<&SceneSix::Resume_Fun>("Resume_Fun"),
        eng::method<&SceneSix::Next_Btn>("Next_Btn"),
    };
    return t;
}

void SceneSix::configure(const eng::Settings& s) { s.ref("Panel", Panel); }

eng::ShownFrames SceneSix::shownAtStart(eng::Engine& e) {
    auto& gm = state::GameManager::of(e);
    // i_isObj is the fruit number set by Scene Three's Creat_Objs, so the cake follows that pick.
    return {{"Doll", numbered("d", gm.i_Doll)}, {"Cake", numbered("cake", gm.i_isObj)}};
}

void SceneSix::start() {
    for (auto& [name, frame] : shownAtStart(engine())) showFrame(name.c_str(), frame);
}

void SceneSix::Skirt_Change(int val) {
    auto& gm = state::GameManager::of(engine());
    // Stored in GameManager because Scene Seven's start() reads it to dress the doll; a later pick
    // overwrites it.
    gm.i_Skirt = val;
    showFrame("Skirt", numbered("c", gm.i_Skirt));
    sparkle();
    // the skirt is the cake now: the plain one goes
    showFrame("Cake", "Empty_Obj");
    showNext();
}

void SceneSix::Paused_Fun() { shell::pauseWithPanel(Panel.get()); }
// Passes a constant true where Scene Three passes PanelOn, as start() here does not hide the
// panel.
void SceneSix::Resume_Fun() { shell::resumeWithPanel(Panel.get(), true); }

eng::Sequence SceneSix::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 8); }

}  // namespace scenes
