/*
 * Carries the two page addresses from scene settings into GameManager, where the static getters
 * read them without needing an AppLinks object in the current scene.
 */
#include "shell/AppLinks.h"

#include "state/GameManager.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(shell::AppLinks);

void AppLinks::configure(const eng::Settings& s) {
    // A missing setting becomes an empty address, and awake() then writes that over whatever an
    // earlier scene had stored.
    storePageAddress = s.getString("storePage", "");
    privacyPageAddress = s.getString("privacyPage", "");
}

void AppLinks::awake() {
    state::GameManager::of(engine()).storePage = storePageAddress;
    state::GameManager::of(engine()).privacyPage = privacyPageAddress;
}

const eng::FieldTable& AppLinks::fields() const {
    static const eng::FieldTable t{eng::field<&AppLinks::storePageAddress>("storePage"),
                                   eng::field<&AppLinks::privacyPageAddress>("privacyPage")};
    return t;
}

const std::string& AppLinks::storePage(eng::Engine& e) { return state::GameManager::of(e).storePage; }
const std::string& AppLinks::privacyPage(eng::Engine& e) { return state::GameManager::of(e).privacyPage; }

}  // namespace shell
