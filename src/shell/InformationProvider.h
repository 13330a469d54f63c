// InformationProvider: the app's record (AppInfo) as set in scene data, and three class-wide open operations.
// When a provider is created it becomes the selected record, and its rateUsLink is rebuilt as
// "market://details?id=" + the running app's package identifier (the build setting DOLLCAKE_APP_ID), so the
// rate link always points at the app that runs, whatever the data says.
//
// Scene data: {"type": "InformationProvider", "settings": {"androidAppInfo": {"companyName": ..., "appName": ...,
//   "bundleIdentifier": ..., "icon": ..., "rateUsLink": ..., "moreFunLink": ..., "privacyPolicyLink": ...},
//   "iOSAppID": ..., "iOSAppInfo": {...}}}
// Buttons reach the open operations as messages on the provider's object: OpenRateUs, OpenMoreFun,
// OpenPrivacyPolicy. Before any provider existed they do nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace shell {

struct AppInfo {
    std::string companyName;
    std::string appName;
    std::string bundleIdentifier;
    std::string icon;  // a frame name; the game never shows it
    std::string rateUsLink;
    std::string moreFunLink;
    std::string privacyPolicyLink;
};

class InformationProvider : public eng::Behaviour {
    DC_BEHAVIOUR(InformationProvider)
public:
    std::shared_ptr<AppInfo> androidAppInfo = std::make_shared<AppInfo>();
    std::string iOSAppID;
    std::shared_ptr<AppInfo> iOSAppInfo = std::make_shared<AppInfo>();  // for a build on another platform

    // Shared with the provider that set it, so it stays valid after that provider's scene is left.
    static std::shared_ptr<AppInfo> selectedAppInfo;

    // Each opens through the engine asking (its parental gate, its outside links).
    static void OpenRateUs(eng::Engine& engine);
    static void OpenMoreFun(eng::Engine& engine);
    static void OpenPrivacyPolicy(eng::Engine& engine);

    void configure(const eng::Settings& s) override;
    void awake() override;
    const eng::MessageTable& messages() const override;

private:
    void rateUs() { OpenRateUs(engine()); }
    void moreFun() { OpenMoreFun(engine()); }
    void privacyPolicy() { OpenPrivacyPolicy(engine()); }
};

}  // namespace shell
