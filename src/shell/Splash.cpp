#include "shell/Splash.h"

#include "platform/scene/tween.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(loadZero);

void loadZero::start() {
    Loading11();
    if (auto* dp = find("DP")) eng::moveX(dp, 5.2f, 4.5);
}

eng::Sequence loadZero::Loading11() {
    engine().prepareScene("MainMenu");  // its art gets ready while the splash shows
    co_await eng::seconds(4);
    engine().loadSceneAsync("MainMenu");
}

}  // namespace shell
