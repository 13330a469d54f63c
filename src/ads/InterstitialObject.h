// One interstitial slot: owns the SDK interstitial of one configured ad unit, loads it as soon as it is
// created, shows it when asked, loads the next one when the player closes it, and retries failed loads after
// 10 s (bounded). Main thread only; created with std::make_shared by the AdManager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/ads_sdk.h"

namespace ads {

class InterstitialObject : public std::enable_shared_from_this<InterstitialObject> {
public:
    static constexpr int interstitialAdMaxCount = 5;

    std::string advertisementID;
    std::shared_ptr<eng::ads::InterstitialAd> interstitial;
    int interstitialAdCounter = 0;

    void SetAdvertisementIDTo(const std::string& id) { advertisementID = id; }
    eng::ads::AdRequest CreateAdRequest() const;
    void RequestInterstitial();
    bool IsLoaded() const { return interstitial && interstitial->isLoaded(); }
    void Show();

    void HandleOnAdLoaded(const eng::ads::EventArgs& args);
    void HandleOnAdFailedToLoad(const eng::ads::LoadAdErrorEventArgs& args);
    void HandleOnAdClosed(const eng::ads::EventArgs& args);

    std::uint64_t requestSerial() const { return serial_; }

private:
    std::uint64_t serial_ = 0;
};

}  // namespace ads
