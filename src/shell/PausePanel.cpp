/*
 * Starts one tween on "P_Bg" and flips the scene buttons in the same call, so the buttons have
 * already swapped while the card still waits out its delay. Objects are looked up by name on each
 * call and no open or closed state is kept here, so the callers alone keep opening and closing in
 * order.
 */
#include "shell/PausePanel.h"

#include "platform/engine/engine.h"
#include "platform/scene/tween.h"
#include "behaviours/SceneButton.h"

namespace shell {

namespace {
// Delay and duration are the same both ways, so the card reaches its target 0.5 + 0.5 = 1 s after
// the call.
void scaleCard(float s, float z, eng::Ease ease) {
    eng::scaleTo(eng::find("P_Bg"), {.x = s, .y = s, .z = z}, {.time = kPanelTime, .delay = kPanelDelay, .ease = ease});
}
}  // namespace

void pauseWithPanel(eng::Object* panel) {
    eng::log("Paused Fun Activate");
    scaleCard(1, 1, eng::Ease::easeOutBack);
    behaviours::SceneButton::setEnabledOn(eng::find("Paused_Menu"), false);
    behaviours::SceneButton::setEnabledOn(eng::find("P_Resume_X"), true);
    if (panel) panel->setActive(false);
}

void resumeWithPanel(eng::Object* panel, bool showPanel) {
    eng::log("Resume Fun Activate");
    scaleCard(0, 0, eng::Ease::easeInBack);
    behaviours::SceneButton::setEnabledOn(eng::find("Paused_Menu"), true);
    behaviours::SceneButton::setEnabledOn(eng::find("P_Resume_X"), false);
    // With showPanel false the panel is left as it is, not hidden.
    if (panel && showPanel) panel->setActive(true);
}

void pauseMenuOpen() {
    eng::log("Paused Fun Activate");
    scaleCard(0.8f, 1, eng::Ease::linear);
    behaviours::SceneButton::setEnabledOn(eng::find("Paused_Menu"), false);
    behaviours::SceneButton::setEnabledOn(eng::find("P_Resume_X"), true);
    behaviours::SceneButton::setEnabledOn(eng::find("Next_Btn"), false);
}

void pauseMenuClose() {
    eng::log("Resume Fun Activate");
    scaleCard(0, 0, eng::Ease::easeInBack);
    behaviours::SceneButton::setEnabledOn(eng::find("Paused_Menu"), true);
    behaviours::SceneButton::setEnabledOn(eng::find("P_Resume_X"), false);
    behaviours::SceneButton::setEnabledOn(eng::find("Next_Btn"), true);
}

}  // namespace shell
