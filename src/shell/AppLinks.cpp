/*
 * Carries two page addresses from scene settings into GameManager, where the static getters read
 * them, so a getter needs no AppLinks object in the current scene. configure has to run before
 * awake, which does the copying.
 */
#include "shell/AppLinks.h"

#include "state/GameManager.h"

DC_REGISTER_BEHAVIOUR(shell::AppLinks);

namespace shell {

void AppLinks::configure(const eng::Settings& s) {
    storePageAddress = s.getString("storePage", "");
    privacyPageAddress = s.getString("privacyPage", "");
}

// An address missing from the settings is copied as an empty string and replaces the earlier one.
void AppLinks::awake() {
    GameManager::Instance().storePage = storePageAddress;
    GameManager::Instance().privacyPage = privacyPageAddress;
}

const eng::FieldTable& AppLinks::fields() const {
    static const eng::FieldTable t{eng::field<&AppLinks::storePageAddress>("storePage"),
                                   eng::field<&AppLinks::privacyPageAddress>("privacyPage")};
    return t;
}

const std::string& AppLinks::storePage() { return GameManager::Instance().storePage; }
const std::string& AppLinks::privacyPage() { return GameManager::Instance().privacyPage; }

}  // namespace shell
