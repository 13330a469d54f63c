/*
 * Runs a rewarded-ad slot that holds one pending reward action. Show stores the action and
 * presents the ad, and the reward event runs the action and requests the next ad. Failures to load
 * or to show go through retryLater, which requests a new ad after a delay. As each request
 * replaces the SDK object, its events are bound again under a new serial.
 */
#include "ads/RewardedVideoObject.h"

#include "ads/AdManager.h"
#include "ads/SlotEvents.h"
#include "platform/base/core.h"

namespace ads {

eng::ads::AdRequest RewardedVideoObject::CreateAdRequest() const { return AdManager::CreateAdRequest(); }

void RewardedVideoObject::RequestRewardBasedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->destroy();
    rewardBasedVideo = eng::ads::sdk().createRewardedAd(advertisementID);
    ++serial_;
    std::weak_ptr<RewardedVideoObject> self = weak_from_this();
    auto events = AdManager::events();
    auto& ad = *rewardBasedVideo;
    ad.OnAdLoaded += onMainThread(events, self, serial_, &RewardedVideoObject::HandleRewardedAdLoaded);
    ad.OnAdFailedToLoad += onMainThread(events, self, serial_, &RewardedVideoObject::HandleRewardedAdFailedToLoad);
    ad.OnAdFailedToShow += onMainThread(events, self, serial_, &RewardedVideoObject::HandleRewardedAdFailedToShow);
    ad.OnUserEarnedReward += onMainThread(events, self, serial_, &RewardedVideoObject::HandleUserEarnedReward);
    ad.loadAd(CreateAdRequest());
}

// When no ad is ready the action is dropped without being run, and an action stored earlier stays
// in place. Otherwise the new action replaces the old one, and it is stored before show so that it
// is there when the reward event arrives.
void RewardedVideoObject::Show(std::function<void()> action) {
    if (!IsLoaded()) return;
    receivedAction = std::move(action);
    rewardBasedVideo->show();
}

// Shared by both kinds of failure. A load sets the counter to 0, so a failed show after it uses
// the first of six retries and leaves five for the load failures that follow. The callback holds a
// weak handle, so a pending retry does not keep the slot alive.
void RewardedVideoObject::retryLater() {
    if (rewardedAdCounter <= rewardedAdMaxCount) {
        std::weak_ptr<RewardedVideoObject> self = weak_from_this();
        AdManager::callAfterDelayOnInstance(
            [self] {
                if (auto s = self.lock()) s->RequestRewardBasedVideo();
            },
            10);
        ++rewardedAdCounter;
    }
}

void RewardedVideoObject::HandleRewardedAdLoaded(const eng::ads::EventArgs&) {
    rewardedAdCounter = 0;
    AdManager::debugLog("HandleRewardedAdLoaded event received");
}

void RewardedVideoObject::HandleRewardedAdFailedToLoad(const eng::ads::LoadAdErrorEventArgs& args) {
    retryLater();
    AdManager::debugLog("HandleRewardedAdFailedToLoad event received with message: " + args.toString());
    AdManager::debugLog("Load error string: " + args.loadAdError.toString());
    AdManager::debugLog("Response info: " + args.loadAdError.responseInfo.toString());
}

// The action passed to Show is not run here; it stays stored until a later Show replaces it.
void RewardedVideoObject::HandleRewardedAdFailedToShow(const eng::ads::AdErrorEventArgs& args) {
    retryLater();
    AdManager::debugLog("HandleRewardedAdFailedToShow event received with message: " + args.toString());
}

void RewardedVideoObject::HandleUserEarnedReward(const eng::ads::Reward& reward) {
    if (receivedAction) {
        // Taken out before it runs, so an action that shows the next rewarded ad keeps that ad's action.
        auto action = std::move(receivedAction);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly; a
        // second reward event then finds no action to run.
        receivedAction = nullptr;
        action();
    }
    RequestRewardBasedVideo();
    AdManager::debugLog("HandleRewardedAdRewarded event received for " + eng::formatNumber(reward.amount) + " " +
                        reward.type);
}

}  // namespace ads
