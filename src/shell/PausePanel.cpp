#include "shell/PausePanel.h"

#include "platform/engine.h"
#include "platform/tween.h"
#include "shell/Buttons.h"

namespace shell {
namespace {
void scaleCard(float s, float z, eng::Ease ease) {
    eng::TweenOptions opt;
    opt.time = kPanelTime;
    opt.delay = kPanelDelay;
    opt.ease = ease;
    eng::Axes to;
    to.x = s;
    to.y = s;
    to.z = z;
    eng::scaleTo(eng::find("P_Bg"), to, opt);
}
}  // namespace

void pauseWithPanel(eng::Object* panel) {
    eng::log("Paused Fun Activate");
    scaleCard(1, 1, eng::Ease::easeOutBack);
    setButtonEnabled("Paused_Menu", false);
    setButtonEnabled("P_Resume_X", true);
    if (panel) panel->setActive(false);
}

void resumeWithPanel(eng::Object* panel, bool showPanel) {
    eng::log("Resume Fun Activate");
    scaleCard(0, 0, eng::Ease::easeInBack);
    setButtonEnabled("Paused_Menu", true);
    setButtonEnabled("P_Resume_X", false);
    if (panel && showPanel) panel->setActive(true);
}

void pauseMenuOpen() {
    eng::log("Paused Fun Activate");
    scaleCard(0.8f, 1, eng::Ease::linear);
    setButtonEnabled("Paused_Menu", false);
    setButtonEnabled("P_Resume_X", true);
    setButtonEnabled("Next_Btn", false);
}

void pauseMenuClose() {
    eng::log("Resume Fun Activate");
    scaleCard(0, 0, eng::Ease::easeInBack);
    setButtonEnabled("Paused_Menu", true);
    setButtonEnabled("P_Resume_X", false);
    setButtonEnabled("Next_Btn", true);
}

}  // namespace shell
