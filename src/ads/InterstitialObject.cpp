/*
 * Keeps an interstitial slot supplied with an ad. RequestInterstitial replaces the SDK object and
 * binds its events to a new serial, and both a close and a failed load lead back to it. Readiness
 * is asked of the SDK object itself, so no loaded flag has to be kept in step.
 */
#include "ads/InterstitialObject.h"

#include "ads/AdManager.h"
#include "ads/SlotEvents.h"

namespace ads {

eng::ads::AdRequest InterstitialObject::CreateAdRequest() const { return AdManager::CreateAdRequest(); }

void InterstitialObject::RequestInterstitial() {
    if (interstitial) interstitial->destroy();
    interstitial = eng::ads::sdk().createInterstitialAd(advertisementID);
    // Must change before the handlers below are bound, since each takes the current number with
    // it.
    ++serial_;
    std::weak_ptr<InterstitialObject> self = weak_from_this();
    auto events = AdManager::events();
    interstitial->OnAdLoaded += onMainThread(events, self, serial_, &InterstitialObject::HandleOnAdLoaded);
    interstitial->OnAdFailedToLoad += onMainThread(events, self, serial_, &InterstitialObject::HandleOnAdFailedToLoad);
    interstitial->OnAdClosed += onMainThread(events, self, serial_, &InterstitialObject::HandleOnAdClosed);
    interstitial->loadAd(CreateAdRequest());
}

// Does nothing when no ad is ready; it neither queues the show nor starts a request.
void InterstitialObject::Show() {
    if (IsLoaded()) interstitial->show();
}

void InterstitialObject::HandleOnAdLoaded(const eng::ads::EventArgs&) {
    interstitialAdCounter = 0;
    AdManager::debugLog("HandleAdLoaded event received");
}

void InterstitialObject::HandleOnAdFailedToLoad(const eng::ads::LoadAdErrorEventArgs& args) {
    // The counter passes at 0 through 5, so six failures in a row are retried and the seventh is
    // not, until a load succeeds and resets it.
    if (interstitialAdCounter <= interstitialAdMaxCount) {
        std::weak_ptr<InterstitialObject> self = weak_from_this();
        AdManager::callAfterDelayOnInstance(
            [self] {
                if (auto s = self.lock()) s->RequestInterstitial();
            },
            10);
        ++interstitialAdCounter;
    }
    AdManager::debugLog("HandleFailedToReceiveAd event received with message: " + args.toString());
    AdManager::debugLog("Load error string: " + args.loadAdError.toString());
    AdManager::debugLog("Response info: " + args.loadAdError.responseInfo.toString());
}

void InterstitialObject::HandleOnAdClosed(const eng::ads::EventArgs&) {
    RequestInterstitial();
    AdManager::debugLog("HandleAdClosed event received");
}

}  // namespace ads
