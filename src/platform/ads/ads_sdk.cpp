/*
 * Turns ad errors and responses into text, resolves banner sizes, and holds the process-wide SDK
 * pointer. Callers reach the SDK through sdk(), which falls back to an inert implementation while
 * setSdk has given none. The inert one still returns real ad objects, so game code runs the same
 * path without ads and simply gets no answers.
 */
#include "platform/ads/ads_sdk.h"

#include <algorithm>
#include <atomic>

namespace eng::ads {

// Extras may repeat a key, since they are a list in the order added; the first match wins, and a
// missing key gives an empty optional.
std::optional<std::string> AdRequest::extra(const std::string& key) const {
    for (auto& [k, v] : extras)
        if (k == key) return v;
    return std::nullopt;
}

std::string ResponseInfo::toString() const {
    return "{ \"Response ID\": \"" + responseId + "\", \"Mediation Adapter Class Name\": \"" + adapter + "\" }";
}

std::string AdError::toString() const {
    return "{ \"Code\": " + std::to_string(code) + ", \"Message\": \"" + message + "\", \"Domain\": \"" + domain +
           "\" }";
}

std::string LoadAdErrorEventArgs::toString() const {
    return "LoadAdError " + loadAdError.toString() + " " + loadAdError.responseInfo.toString();
}

std::string AdErrorEventArgs::toString() const { return "AdError " + adError.toString(); }

std::pair<int, int> AdSize::resolve(int screenWidthDp, int screenHeightDp) const {
    switch (kind) {
        case Kind::fixed: return {width, height};
        // The limits are inclusive: a height of 400 gives 32, 401 to 720 gives 50, and 721 gives
        // 90.
        case Kind::smart: {
            // Height steps with the screen's height, as phones' smart banners do.
            int h = screenHeightDp <= 400 ? 32 : screenHeightDp <= 720 ? 50 : 90;
            return {screenWidthDp, h};
        }
        case Kind::adaptive: {
            // Fifteen percent of the height in whole numbers, kept within 50 to 90: 300 gives 45,
            // raised to 50; 500 gives 75; 800 gives 120, cut to 90.
            int h = std::clamp(screenHeightDp * 15 / 100, 50, 90);
            return {screenWidthDp, h};
        }
    }
    // Reached only if kind holds a value outside the enum; it keeps every path returning a size.
    return {width, height};
}

namespace {

struct InertBanner : BannerView {
    void loadAd(const AdRequest&) override {}
    void show() override {}
    void hide() override {}
    void destroy() override {}
    void setPosition(AdPosition) override {}
    void setPosition(int, int) override {}
};
struct InertInterstitial : InterstitialAd {
    void loadAd(const AdRequest&) override {}
    // Never loaded, so a caller that checks before showing skips the ad.
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}
};
struct InertRewarded : RewardedAd {
    void loadAd(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}
};

class InertSdk : public AdsSdk {
public:
    void setRequestConfiguration(const RequestConfiguration&) override {}
    void setMediationConsent(const std::string&, bool) override {}
    // The handler is dropped without being called, so work that waits for initialisation does not
    // start under this SDK.
    void initialize(std::function<void(const InitializationStatus&)>) override {}
    std::shared_ptr<BannerView> createBannerView(const std::string&, AdSize, AdPosition) override {
        return std::make_shared<InertBanner>();
    }
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string&) override {
        return std::make_shared<InertInterstitial>();
    }
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string&) override {
        return std::make_shared<InertRewarded>();
    }
};

InertSdk g_inert;
// Atomic because events may run on other threads and call sdk() there. It does not own the SDK, so
// the owner must clear it before destroying the object.
std::atomic<AdsSdk*> g_sdk{nullptr};

}  // namespace

AdsSdk& sdk() {
    // Loaded once, so the null check and the dereference see the same pointer even if setSdk runs
    // in between.
    AdsSdk* s = g_sdk.load();
    return s ? *s : g_inert;
}

void setSdk(AdsSdk* s) { g_sdk.store(s); }

}  // namespace eng::ads
