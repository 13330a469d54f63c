/*
 * Builds a simulated ads SDK for one engine and wraps it in a set of callbacks that sessions use
 * to steer and inspect it. The simulator and its callbacks live together in one rig, which the
 * engine keeps and adsControl() later finds by its type.
 */
#include "game/ads_setup.h"

#include <memory>

#include "ads/AdManager.h"
#include "platform/ads/simulated_sdk.h"
#include "platform/engine/engine.h"
#include "game/install.h"
#include "platform/session/session.h"

namespace game {

namespace {

// The engine's simulated SDK and the session controls over it.
struct AdsRig {
    std::unique_ptr<eng::ads::SimulatedAdsSdk> sim;
    eng::AdsControl control;
    ~AdsRig() {
        // The current SDK is global, so it is cleared only while it is still this rig's simulator;
        // one set since then stays.
        if (&eng::ads::sdk() == sim.get()) eng::ads::setSdk(nullptr);
    }
};

// A banner of that size type (its configured type now) is on screen, in any of the three lists.
bool bannerShown(eng::ads::SimulatedAdsSdk& sim, const std::string& typeName) {
    using namespace ads;
    auto type = bannerAdTypeNamed(typeName);
    if (!type) return false;
    auto scan = [&](const BannerList& config, const std::vector<std::shared_ptr<BannerObject>>& slots) {
        // Configuration and slots are matched by index, and the slot list may be the shorter one,
        // so both lengths bound the loop.
        for (std::size_t i = 0; i < config->size() && i < slots.size(); ++i)
            if ((*config)[i].bannerAdType == *type && slots[i]->bannerView && sim.isVisible(slots[i]->bannerView.get()))
                return true;
        return false;
    };
    return scan(AdManager::arrayOfBannerID, AdManager::arrayOfBanners) ||
           scan(AdManager::arrayOfBannerID_1, AdManager::arrayOfBanners_1) ||
           scan(AdManager::arrayOfBannerID_2, AdManager::arrayOfBanners_2);
}

}  // namespace

void installAds(eng::Engine& engine) {
    eng::ads::setSdk(nullptr);
    ads::AdManager::resetClassState();
    auto rig = std::make_unique<AdsRig>();
    rig->sim = std::make_unique<eng::ads::SimulatedAdsSdk>(engine);
    // The callbacks hold this plain pointer, which stays valid because the rig owns both them and
    // the simulator.
    eng::ads::SimulatedAdsSdk* s = rig->sim.get();
    eng::ads::setSdk(s);
    eng::AdsControl& c = rig->control;
    c.setFill = [s](bool on) { s->setFill(on); };
    c.setLatency = [s](double sec) { s->setLatency(sec); };
    c.close = [s] { return s->closeFullScreen(); };
    c.tapBanner = [s] { return s->tapBanner(); };
    c.reward = [s] { return s->watchRewardToEnd(); };
    c.fullScreen = [s] { return s->fullScreen(); };
    c.bannerShown = [s](const std::string& t) { return bannerShown(*s, t); };
    engine.keep(std::move(rig));
}

eng::AdsControl* adsControl(eng::Engine& engine) {
    auto* rig = engine.kept<AdsRig>();
    return rig ? &rig->control : nullptr;
}

}  // namespace game
