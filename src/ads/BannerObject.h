// One banner slot: owns the SDK banner view of one configured ad unit, loads it hidden at the chosen size,
// shows it at an anchor or a point when the ad manager asks, hides it, and reloads it after a failure (bounded
// retries) or after the player comes back from the ad. Main thread only. Created and owned by the AdManager's
// slot lists (always through std::make_shared: the SDK's events find the slot through a weak handle).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ads/BannerTypes.h"
#include "platform/ads/ads_sdk.h"
#include "platform/base/core.h"

namespace ads {

class BannerObject : public std::enable_shared_from_this<BannerObject> {
public:
    static constexpr int bannerAdMaxCount = 5;

    std::string advertisementID;
    std::shared_ptr<eng::ads::BannerView> bannerView;
    bool isBannerLoaded = false;
    bool isBannerShown = false;
    eng::ads::AdSize selectedAdSize = eng::ads::AdSize::Banner();
    eng::ads::AdPosition selectedBannerAdPosition = eng::ads::AdPosition::top;
    int bannerAdCounter = 0;

    static eng::ads::AdSize sizeFor(BannerAdType t);
    static eng::ads::AdPosition anchorFor(BannerAdPosition p);

    void SetAdvertisementIDTo(const std::string& id, BannerAdType t);
    void ChangeBannerAdType(BannerAdType t);
    void ChangeBannerAdPosition(BannerAdPosition p);
    eng::ads::AdRequest CreateAdRequest() const;
    void RequestBanner();
    bool IsLoaded() const { return bannerView && isBannerLoaded; }
    bool IsShowing() const { return bannerView && isBannerShown; }
    void Show(BannerAdPosition position);
    void Show(BannerAdType type, BannerAdPosition position);
    void Show(eng::Vec2 point);
    void Show(BannerAdType type, eng::Vec2 point);
    void Hide();
    void ShowAgain();  // after a hold (AdManager::HoldBanners): on screen again where it was, if still loaded

    void HandleAdLoaded(const eng::ads::EventArgs& args);
    void HandleAdFailedToLoad(const eng::ads::LoadAdErrorEventArgs& args);
    void HandleAdClosed(const eng::ads::EventArgs& args);

    std::uint64_t requestSerial() const { return serial_; }

private:
    std::uint64_t serial_ = 0;  // one per view; events of older views are ignored
};

}  // namespace ads
