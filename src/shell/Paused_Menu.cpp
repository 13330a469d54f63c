#include "shell/Paused_Menu.h"

#include <string>

#include "platform/scene/tween.h"
#include "shell/OwnSound.h"
#include "shell/PausePanel.h"
#include "state/GameManager.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(Paused_Menu);

const eng::MessageTable& Paused_Menu::messages() const {
    static const eng::MessageTable t{
        eng::method<&Paused_Menu::Paused_Fun>("Paused_Fun"),
        eng::method<&Paused_Menu::Resume_Fun>("Resume_Fun"),
        eng::method<&Paused_Menu::Home_Fun>("Home_Fun"),
        eng::method<&Paused_Menu::Back_Fun>("Back_Fun"),
        eng::method<&Paused_Menu::Restart_Fun>("Restart_Fun"),
        eng::method<&Paused_Menu::Social_Buttons>("Social_Buttons"),
        eng::method<&Paused_Menu::Facebook_Page>("Facebook_Page"),
        eng::method<&Paused_Menu::G_Plus_Page>("G_Plus_Page"),
        eng::method<&Paused_Menu::More_Page>("More_Page"),
    };
    return t;
}

namespace {
std::string socialName(int button) { return "Social_Buttons" + std::to_string(button); }
// heart, share, more
const char* const kShowSound[] = {"Particle_Sound", "Particle_S", "Splash_S"};
constexpr float kHop = 0.35f;
}  // namespace

// A tap during a show starts it again from the beginning, so no quick run of taps moves a button for good. Where
// a button rests is read before its first show.
eng::Object* Paused_Menu::atRest(int button) {
    auto* o = find(socialName(button));
    if (!o) return nullptr;
    Rest& r = rest_[std::size_t(button - 1)];
    if (!r.known) r = {o->localPosition(), o->rotation(), true};
    for (auto kind : {eng::TweenKind::move, eng::TweenKind::rotateBy, eng::TweenKind::shake}) eng::stopTweens(o, kind);
    o->setLocalPosition(r.position);
    o->setRotation(r.rotation);
    return o;
}

void Paused_Menu::Paused_Fun() { shell::pauseMenuOpen(); }
void Paused_Menu::Resume_Fun() { shell::pauseMenuClose(); }

eng::Sequence Paused_Menu::Home_Fun() {
    eng::log("Go to the Home Screen (MainMenu)");
    co_await eng::seconds(1);
    engine().loadScene("MainMenu");
}

eng::Sequence Paused_Menu::Back_Fun() {
    eng::log("Go to the Previous Page ");
    co_await eng::seconds(1);
    // LevelValue counts in build positions (step K is at K + 1), so one less is the previous step.
    auto& gm = state::GameManager::of(engine());
    gm.LevelValue -= 1;
    engine().loadScene(gm.LevelValue);
}

eng::Sequence Paused_Menu::Restart_Fun() {
    eng::log("Reload the Current Scene ");
    co_await eng::seconds(1);
    engine().loadScene(engine().currentBuildIndex());
}

void Paused_Menu::Social_Buttons(int button) {
    switch (button) {
        case 1: eng::log("Go To The Facebook Page"); break;
        case 2: eng::log("Go To The G+ Page"); break;
        case 3: eng::log("Go To The More Games Link"); break;
        default: return;
    }
    shell::playOwnSound(find(socialName(button)), kShowSound[button - 1]);
    switch (button) {
        case 1: Facebook_Page(); break;
        case 2: G_Plus_Page(); break;
        default: More_Page(); break;
    }
}

// The social and more buttons open nothing: the studio has no such pages (when it does, they open them through
// shell::openOutside, behind the grown-ups' gate). Each shows its little show in the half second it waits.

// The heart hops up and bounces back down.
eng::Sequence Paused_Menu::Facebook_Page() {
    if (auto* o = atRest(1)) {
        const float y = rest_[0].position.y;
        eng::moveTo(o, {.y = y + kHop}, {.time = 0.2, .ease = eng::Ease::easeOutQuad, .local = true});
        eng::moveTo(o, {.y = y}, {.time = 0.3, .delay = 0.2, .ease = eng::Ease::easeOutBounce, .local = true});
    }
    co_await eng::seconds(0.5);
}

// Share turns once round.
eng::Sequence Paused_Menu::G_Plus_Page() {
    if (auto* o = atRest(2)) eng::rotateBy(o, -1, {.time = 0.5, .ease = eng::Ease::easeInOutBack});
    co_await eng::seconds(0.5);
}

// More wobbles.
eng::Sequence Paused_Menu::More_Page() {
    if (auto* o = atRest(3)) eng::shakeRotation(o, {0, 0, 20}, {.time = 0.5, .ease = eng::Ease::easeOutQuad});
    co_await eng::seconds(0.5);
}

}  // namespace shell
