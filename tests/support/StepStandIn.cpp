/*
 * Stands in for a scene's controller by turning button and pause messages into calls on the shared
 * shell helpers. Scene data read in configure picks the next level, the back key and the resume
 * rule. The engine then reaches the handlers through the message table and runs update, which acts
 * on the back key alone.
 */
#include "support/StepStandIn.h"

#include "shell/AppLinks.h"
#include "shell/ParentalGate.h"
#include "shell/BackKey.h"
#include "state/GameManager.h"
#include "shell/Leaving.h"
#include "shell/PausePanel.h"

DC_REGISTER_BEHAVIOUR(StepStandIn);

void StepStandIn::configure(const eng::Settings& s) {
    nextLevel = s.getInt("nextLevel", 0);
    backKey = s.getBool("backKey", false);
    resumePanel = s.getString("resumePanel", "never");
    // Any other word is reported here, since Resume_Fun would otherwise treat it just like
    // "never".
    if (resumePanel != "never" && resumePanel != "panelOn" && resumePanel != "always")
        s.fail("resumePanel", "one of never, panelOn, always");
    s.ref("Panel", Panel);
}

const eng::MessageTable& StepStandIn::messages() const {
    // Built once on first call and shared by every instance; the entries are member pointers, so
    // they hold no object.
    static const eng::MessageTable t{
        eng::method<&StepStandIn::Next_Btn>("Next_Btn"),
        eng::method<&StepStandIn::Home_Btn>("Home_Btn"),
        eng::method<&StepStandIn::Replay_Btn>("Replay_Btn"),
        eng::method<&StepStandIn::RateUs_Btn>("RateUs_Btn"),
        eng::method<&StepStandIn::EatAgain_Btn>("EatAgain_Btn"),
        eng::method<&StepStandIn::Paused_Fun>("Paused_Fun"),
        eng::method<&StepStandIn::Resume_Fun>("Resume_Fun"),
    };
    return t;
}

const eng::FieldTable& StepStandIn::fields() const {
    static const eng::FieldTable t{eng::field<&StepStandIn::eatAgainCount>("eatAgainCount")};
    return t;
}

void StepStandIn::update() {
    if (backKey) shell::backKeyStepBack(engine());
}

eng::Sequence StepStandIn::Next_Btn() { return shell::leaveScene(*this, "LoadingScreen", nextLevel); }
eng::Sequence StepStandIn::Home_Btn() { return shell::leaveScene(*this, "MainMenu"); }
eng::Sequence StepStandIn::Replay_Btn() { return shell::leaveScene(*this, "Scene1", 2); }
eng::Sequence StepStandIn::RateUs_Btn() {
    return shell::clickThen(*this, [this] { shell::openOutside(engine(), shell::AppLinks::storePage(engine())); });
}
eng::Sequence StepStandIn::EatAgain_Btn() {
    // The count rises inside the callback handed to clickThen, not when the button's method is
    // called.
    return shell::clickThen(*this, [this] { ++eatAgainCount; });
}

void StepStandIn::Paused_Fun() { shell::pauseWithPanel(Panel.get()); }

void StepStandIn::Resume_Fun() {
    // PanelOn is read at resume time and matters only for "panelOn": with it false, show is false,
    // while "always" still gives true.
    bool show = resumePanel == "always" || (resumePanel == "panelOn" && state::GameManager::of(engine()).PanelOn);
    shell::resumeWithPanel(Panel.get(), show);
}
