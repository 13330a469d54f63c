// One rewarded-video slot: like the interstitial slot, and it carries the caller's reward action, run once
// when the SDK reports the reward earned. Failures to load and to show share one retry counter. Main thread
// only; created with std::make_shared by the AdManager.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ads_sdk.h"

namespace ads {

class RewardedVideoObject : public std::enable_shared_from_this<RewardedVideoObject> {
public:
    static constexpr int rewardedAdMaxCount = 5;

    std::string advertisementID;
    std::shared_ptr<eng::ads::RewardedAd> rewardBasedVideo;
    std::function<void()> receivedAction;
    int rewardedAdCounter = 0;

    void SetAdvertisementIDTo(const std::string& id) { advertisementID = id; }
    eng::ads::AdRequest CreateAdRequest() const;
    void RequestRewardBasedVideo();
    bool IsLoaded() const { return rewardBasedVideo && rewardBasedVideo->isLoaded(); }
    void Show(std::function<void()> action);

    void HandleRewardedAdLoaded(const eng::ads::EventArgs& args);
    void HandleRewardedAdFailedToLoad(const eng::ads::LoadAdErrorEventArgs& args);
    void HandleRewardedAdFailedToShow(const eng::ads::AdErrorEventArgs& args);
    void HandleUserEarnedReward(const eng::ads::Reward& reward);

    std::uint64_t requestSerial() const { return serial_; }

private:
    void retryLater();
    std::uint64_t serial_ = 0;
};

}  // namespace ads
