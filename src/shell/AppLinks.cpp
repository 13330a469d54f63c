#include "shell/AppLinks.h"

DC_REGISTER_BEHAVIOUR(shell::AppLinks);

namespace shell {
namespace {
std::string& store() {
    static std::string s;
    return s;
}
std::string& privacy() {
    static std::string s;
    return s;
}
}  // namespace

void AppLinks::configure(const eng::Settings& s) {
    storePageAddress = s.getString("storePage", "");
    privacyPageAddress = s.getString("privacyPage", "");
}

void AppLinks::awake() {
    store() = storePageAddress;
    privacy() = privacyPageAddress;
}

const eng::FieldTable& AppLinks::fields() const {
    static const eng::FieldTable t{eng::field<&AppLinks::storePageAddress>("storePage"),
                                   eng::field<&AppLinks::privacyPageAddress>("privacyPage")};
    return t;
}

const std::string& AppLinks::storePage() { return store(); }
const std::string& AppLinks::privacyPage() { return privacy(); }

}  // namespace shell
