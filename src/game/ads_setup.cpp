#include "game/ads_setup.h"

#include <memory>

#include "ads/AdManager.h"
#include "platform/ads/simulated_sdk.h"
#include "platform/engine.h"
#include "platform/session.h"

namespace {

std::unique_ptr<eng::ads::SimulatedAdsSdk>& simulated() {
    static std::unique_ptr<eng::ads::SimulatedAdsSdk> s;
    return s;
}

std::unique_ptr<eng::AdsControl>& control() {
    static std::unique_ptr<eng::AdsControl> c;
    return c;
}

// A banner of that size type (its configured type now) is on screen, in any of the three lists.
bool bannerShown(const std::string& typeName) {
    using namespace Brightmoor;
    auto* sim = simulated().get();
    auto type = bannerAdTypeNamed(typeName);
    if (!sim || !type) return false;
    auto scan = [&](const BannerList& config, const std::vector<std::shared_ptr<BannerObject>>& slots) {
        for (std::size_t i = 0; i < config->size() && i < slots.size(); ++i)
            if ((*config)[i].bannerAdType == *type && slots[i]->bannerView && sim->isVisible(slots[i]->bannerView.get()))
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
    simulated().reset();
    Brightmoor::AdManager::resetClassState();
    simulated() = std::make_unique<eng::ads::SimulatedAdsSdk>(engine);
    eng::ads::setSdk(simulated().get());

    auto c = std::make_unique<eng::AdsControl>();
    c->setFill = [](bool on) { if (auto* s = simulated().get()) s->setFill(on); };
    c->setLatency = [](double sec) { if (auto* s = simulated().get()) s->setLatency(sec); };
    c->close = [] { auto* s = simulated().get(); return s && s->closeFullScreen(); };
    c->tapBanner = [] { auto* s = simulated().get(); return s && s->tapBanner(); };
    c->reward = [] { auto* s = simulated().get(); return s && s->watchRewardToEnd(); };
    c->fullScreen = [] { auto* s = simulated().get(); return s ? s->fullScreen() : std::string("none"); };
    c->bannerShown = [](const std::string& t) { return bannerShown(t); };
    control() = std::move(c);
}

eng::AdsControl* adsControl() { return control().get(); }
