/*
 * Slides the leave-the-game card in and out and keeps the menu's buttons in step with it: Open()
 * turns them off, XBtn() turns them back on. YesBtn() opens the store page and then closes through
 * XBtn(), while NoBtn() quits without closing anything.
 */
#include "shell/ExitDialog.h"

#include "platform/scene/tween.h"
#include "shell/AppLinks.h"
#include "shell/ParentalGate.h"
#include "shell/BackKey.h"
#include "behaviours/SceneButton.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(ExitDialog);

const eng::MessageTable& ExitDialog::messages() const {
    static const eng::MessageTable t{
        eng::method<&ExitDialog::YesBtn>("YesBtn"),
        eng::method<&ExitDialog::NoBtn>("NoBtn"),
        eng::method<&ExitDialog::XBtn>("XBtn"),
    };
    return t;
}

namespace {
// The menu's buttons under the dialog: none takes a finger while it is up.
const char* const kCovered[] = {"Play", "more", "Gallery_Btn", "GrownUps_Btn", "policy", "Quitbtn"};
void setCoveredEnabled(bool on) {
    for (const char* name : kCovered) behaviours::SceneButton::setEnabledOn(eng::find(name), on);
}
}  // namespace

void ExitDialog::slideTo(float x) {
    eng::moveTo(find("ExitDialog"), {.x = x}, {.time = 0.5, .ease = eng::Ease::easeOutBack});
}

void ExitDialog::update() {
    if (shell::backKeyHeld(engine())) Open();
}

void ExitDialog::Open() {
    slideTo(0);
    setCoveredEnabled(false);
}

void ExitDialog::YesBtn() {
    shell::openOutside(engine(), shell::AppLinks::storePage(engine()));
    XBtn();
}

void ExitDialog::NoBtn() { engine().quit(); }

void ExitDialog::XBtn() {
    // Back to the card's resting place, 10 units left of centre.
    slideTo(-10);
    setCoveredEnabled(true);
}

}  // namespace shell
