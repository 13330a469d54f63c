/*
 * Fills two app records from scene settings and opens links from the selected one. configure()
 * reads both records, and awake() makes the Android one the class-wide selection and rebuilds its
 * rate link. The button messages call the same static operations that other code can call, and
 * each passes its link to openOutside(), which decides whether the grown-ups' gate comes first.
 */
#include "shell/InformationProvider.h"
#include "shell/ParentalGate.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(InformationProvider);

std::shared_ptr<AppInfo> InformationProvider::selectedAppInfo;

namespace {
void readInfo(const eng::Settings& s, AppInfo& info) {
    info.companyName = s.getString("companyName", "");
    info.appName = s.getString("appName", "");
    info.bundleIdentifier = s.getString("bundleIdentifier", "");
    info.icon = s.getString("icon", "");
    info.rateUsLink = s.getString("rateUsLink", "");
    info.moreFunLink = s.getString("moreFunLink", "");
    info.privacyPolicyLink = s.getString("privacyPolicyLink", "");
}
// The pointer to member picks the link, so this one function serves all three operations.
void open(eng::Engine& e, const std::string AppInfo::*link) {
    if (!InformationProvider::selectedAppInfo) return;
    shell::openOutside(e, (*InformationProvider::selectedAppInfo).*link);
}
}  // namespace

void InformationProvider::configure(const eng::Settings& s) {
    readInfo(s.child("androidAppInfo"), *androidAppInfo);
    iOSAppID = s.getString("iOSAppID", "");
    readInfo(s.child("iOSAppInfo"), *iOSAppInfo);
}

void InformationProvider::awake() {
    // The selection shares the provider's record and does not copy it, so the next line changes
    // androidAppInfo too.
    selectedAppInfo = androidAppInfo;
    selectedAppInfo->rateUsLink = "market://details?id=" + engine().appIdentifier();
}

const eng::MessageTable& InformationProvider::messages() const {
    static const eng::MessageTable t{
        eng::method<&InformationProvider::rateUs>("OpenRateUs"),
        eng::method<&InformationProvider::moreFun>("OpenMoreFun"),
        eng::method<&InformationProvider::privacyPolicy>("OpenPrivacyPolicy"),
    };
    return t;
}

void InformationProvider::OpenRateUs(eng::Engine& e) { open(e, &AppInfo::rateUsLink); }
void InformationProvider::OpenMoreFun(eng::Engine& e) { open(e, &AppInfo::moreFunLink); }
void InformationProvider::OpenPrivacyPolicy(eng::Engine& e) { open(e, &AppInfo::privacyPolicyLink); }

}  // namespace shell
