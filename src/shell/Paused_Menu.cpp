#include "shell/Paused_Menu.h"

#include "state/GameManager.h"
#include "shell/PausePanel.h"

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
    auto& gm = GameManager::Instance();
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
        case 1: eng::log("Go To The Facebook Page"); Facebook_Page(); break;
        case 2: eng::log("Go To The G+ Page"); G_Plus_Page(); break;
        case 3: eng::log("Go To The More Games Link"); More_Page(); break;
        default: break;
    }
}

// The social and more buttons open nothing yet: the studio has no such pages. When they do, they open them through
// shell::openOutside, behind the grown-ups' gate.
eng::Sequence Paused_Menu::Facebook_Page() { co_await eng::seconds(0.5); }
eng::Sequence Paused_Menu::G_Plus_Page() { co_await eng::seconds(0.5); }
eng::Sequence Paused_Menu::More_Page() { co_await eng::seconds(0.5); }
