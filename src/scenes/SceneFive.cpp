/*
 * Shows the cake the player made and lets them stand a doll in it. start() picks the cake frame
 * from the saved game state. Doll_Change then writes the chosen number back to that state, redraws
 * the doll and brings up the Next button, and Next_Btn leaves through the loading screen. The
 * scene object itself keeps no choice, only the panel that pausing and resuming act on.
 */
#include "scenes/SceneFive.h"

#include "platform/scene/kit.h"
#include "shell/BackKey.h"
#include "state/GameManager.h"
#include "shell/Leaving.h"
#include "shell/PausePanel.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(SceneFive);

std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

void showFrame(const char* object, const std::string& frame) { kit::frame(eng::find(object), frame); }

void sparkle() {
    kit::play(eng::find("Particle_Sound"));
    kit::burst(eng::find("Particle_Star"));
}

void showNext() {
    if (auto* next = eng::find("Next_Btn")) next->setLocalScale({1, 1, 0});
}

const eng::MessageTable& SceneFive::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneFive::Doll_Change>("Doll_Change"),
        eng::method<&SceneFive::Paused_Fun>("Paused_Fun"),
        eng::method<&SceneFive::Resume_Fun>("Resume_Fun"),
        eng::method<&SceneFive::Next_Btn>("Next_Btn"),
    };
    return t;
}

void SceneFive::configure(const eng::Settings& s) { s.ref("Panel", Panel); }

eng::ShownFrames SceneFive::shownAtStart(eng::Engine& e) {
    // With i_isObj at 2, the object "Cake" gets the frame "cake2".
    return {{"Cake", numbered("cake", state::GameManager::of(e).i_isObj)}};
}

void SceneFive::start() {
    for (auto& [name, frame] : shownAtStart(engine())) showFrame(name.c_str(), frame);
}

void SceneFive::update() { shell::backKeyStepBack(engine()); }

// A later choice overwrites the earlier one, so the last doll picked is the one kept; val 3 shows
// the frame "d3".
void SceneFive::Doll_Change(int val) {
    auto& gm = state::GameManager::of(engine());
    gm.i_Doll = val;
    showFrame("Doll", numbered("d", gm.i_Doll));
    sparkle();
    showNext();
}

void SceneFive::Paused_Fun() { shell::pauseWithPanel(Panel.get()); }
// The doll buttons come back on every resume, even before the first choice.
void SceneFive::Resume_Fun() { shell::resumeWithPanel(Panel.get(), true); }

eng::Sequence SceneFive::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", 7); }

}  // namespace scenes
