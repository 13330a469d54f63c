#include "game/install.h"

#include "platform/engine.h"
#include "platform/session.h"
#include "shell/BackKey.h"
#include "shell/GameManager.h"
#include "shell/GrownUpSettings.h"

#if __has_include("game/ads_setup.h")
#include "game/ads_setup.h"
#define DOLLCAKE_HAS_ADS 1
#endif

namespace game {

void install(eng::Engine& engine) {
    GameManager::resetForNewRun();
    engine.gameState().get = [](std::string_view f) { return GameManager::Instance().get(f); };
    engine.gameState().set = [](std::string_view f, std::string_view v) { return GameManager::Instance().set(f, v); };
    shell::installBackKeyGuard(engine);
    engine.setRefusedLoadScene("MainMenu");
    shell::settings::install(engine);
#ifdef DOLLCAKE_HAS_ADS
    installAds(engine);
#endif
}

eng::AdsControl* adsControl([[maybe_unused]] eng::Engine& engine) {
#ifdef DOLLCAKE_HAS_ADS
    return ::adsControl();
#else
    return nullptr;
#endif
}

}  // namespace game
