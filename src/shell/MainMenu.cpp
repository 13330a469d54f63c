/*
 * Sets up the menu when it opens and answers its buttons. start() resets the shared LevelValue,
 * swaps the music and sets the play button moving. Buttons that change scene go through the common
 * leaving sequence, while the privacy page and the grown-ups' corner go through the parental gate.
 * BgSoundScript keeps its object alive across loads, which lets the swap find the music still
 * playing.
 */
#include "shell/MainMenu.h"

#include "platform/scene/tween.h"
#include "shell/AdCalls.h"
#include "shell/AppLinks.h"
#include "shell/ExitDialog.h"
#include "shell/ParentalGate.h"
#include "state/GameManager.h"
#include "shell/Leaving.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(MainMenu);
DC_REGISTER_BEHAVIOUR(BgSoundScript);

const eng::MessageTable& MainMenu::messages() const {
    static const eng::MessageTable t{
        eng::method<&MainMenu::Play_Btn>("Play_Btn"),
        eng::method<&MainMenu::policy>("policy"),
        eng::method<&MainMenu::Quitbtn>("Quitbtn"),
        eng::method<&MainMenu::Gallery_Btn>("Gallery_Btn"),
        eng::method<&MainMenu::GrownUps_Btn>("GrownUps_Btn"),
    };
    return t;
}

void MainMenu::start() {
    shell::showBanner(engine(), shell::BannerSize::SMARTBANNER, shell::BannerAnchor::BOTTOM_CENTER);
    state::GameManager::of(engine()).LevelValue = 0;

    auto* one = find("Bg_Sound1");
    auto* two = find("Bg_Sound2");
    auto* a1 = one ? one->audio() : nullptr;
    auto* a2 = two ? two->audio() : nullptr;
    // The tracks take turns by visit: if the first is playing, the second takes over; on the next
    // visit the first is silent, so it starts and the second stops. Either source may be missing,
    // hence the null checks.
    if (a1 && a1->isPlaying()) {
        if (a2) a2->play();
        a1->stop();
    } else {
        if (a1) a1->play();
        if (a2) a2->stop();
    }

    if (auto* play = find("Play")) {
        eng::scaleTo(play, {.x = 1.2f, .y = 1.2f, .z = 0}, {.time = 0.5, .delay = 1, .ease = eng::Ease::easeInOutBounce});
        eng::shakeRotation(play, {0, 0, 15}, {.time = 0.7, .ease = eng::Ease::easeInExpo, .loop = eng::Loop::pingPong});
    }
}

eng::Sequence MainMenu::Play_Btn() { return shell::leaveScene(*this, "loadingScreen", 2); }

void MainMenu::policy() { shell::openOutside(engine(), shell::AppLinks::privacyPage(engine())); }

// One tap on a big bright door must not end a small child's game: it asks first, and only the dialog's own
// door quits.
void MainMenu::Quitbtn() {
    // The dialog must sit on the same object as the menu; without one there the tap does nothing.
    if (auto* dialog = object().get<ExitDialog>()) dialog->Open();
}

eng::Sequence MainMenu::Gallery_Btn() { return shell::leaveScene(*this, "Gallery"); }

// Only a grown-up gets past the gate into the corner.
void MainMenu::GrownUps_Btn() {
    // The click is played here because this way out does not use leaveScene(), which would play
    // it. The scene is loaded only from the callback, once the gate is passed or when it is
    // switched off.
    shell::playClick();
    shell::askGrownUp(engine(), [](eng::Engine& e) { e.loadScene("Corner"); });
}

void BgSoundScript::awake() { object().keepAcrossLoads(); }

}  // namespace shell
