/*
 * Lets a test play the ad network's part. The create methods record each ad object and link it to
 * this SDK; the test then finds one by unit id and calls its answer methods, which fire the ad's
 * events through raise. Initialisation works the same way: the handler is stored until
 * completeInitialization runs it. Ads point back to the SDK without owning it, so it must outlive
 * any answer.
 */
#include "platform/ads/scripted_sdk.h"

#include <thread>

namespace eng::ads {

LoadAdError ScriptedAdsSdk::noFill() {
    LoadAdError e;
    e.code = 3;
    e.domain = "scripted";
    e.message = "No fill.";
    e.responseInfo = {"scripted-response", "scripted-adapter"};
    return e;
}

AdapterStatusMap ScriptedAdsSdk::twoAdapters() {
    return {{"scripted.ready", {AdapterState::ready, "Ready.", 10}},
            {"scripted.sleepy", {AdapterState::notReady, "Timeout.", 30000}}};
}

// Both branches return only after the handlers have finished, so a test can check results straight
// away. Because of the join, a handler that waits for the calling thread would deadlock when
// raiseOnThread is set.
void ScriptedAdsSdk::raise(const std::function<void()>& fn) const {
    if (raiseOnThread) {
        std::thread t(fn);
        t.join();
    } else {
        fn();
    }
}

void ScriptedAdsSdk::Banner::answerLoaded() { owner->raise([this] { OnBannerAdLoaded.raise({}); }); }
void ScriptedAdsSdk::Banner::answerFailed(LoadAdError e) {
    // The inner braces wrap the error in the event's argument type.
    owner->raise([this, e] { OnBannerAdLoadFailed.raise({e}); });
}
void ScriptedAdsSdk::Banner::answerClosed() { owner->raise([this] { OnAdClosed.raise({}); }); }

void ScriptedAdsSdk::Interstitial::answerLoaded() {
    // Set before the event goes out, so a handler that asks isLoaded() or shows the ad at once
    // finds it ready.
    loaded = true;
    owner->raise([this] { OnAdLoaded.raise({}); });
}
void ScriptedAdsSdk::Interstitial::answerFailed(LoadAdError e) {
    // The loaded flag is left alone; loadAd already cleared it when the request was made.
    owner->raise([this, e] { OnAdFailedToLoad.raise({e}); });
}
void ScriptedAdsSdk::Interstitial::answerClosed() { owner->raise([this] { OnAdClosed.raise({}); }); }

void ScriptedAdsSdk::Rewarded::answerLoaded() {
    loaded = true;
    owner->raise([this] { OnAdLoaded.raise({}); });
}
void ScriptedAdsSdk::Rewarded::answerFailed(LoadAdError e) {
    owner->raise([this, e] { OnAdFailedToLoad.raise({e}); });
}
void ScriptedAdsSdk::Rewarded::answerFailedToShow(AdError e) {
    owner->raise([this, e] { OnAdFailedToShow.raise({e}); });
}
// Raises the reward whether or not the ad was shown; the order of events is the test's choice.
void ScriptedAdsSdk::Rewarded::answerReward(Reward r) {
    owner->raise([this, r] { OnUserEarnedReward.raise(r); });
}

std::shared_ptr<BannerView> ScriptedAdsSdk::createBannerView(const std::string& unitId, AdSize size,
                                                             AdPosition anchor) {
    auto b = std::make_shared<Banner>();
    // The answer methods dereference owner, so it is set before the banner is handed out.
    b->owner = this;
    b->unitId = unitId;
    b->size = size;
    b->anchor = anchor;
    // The list shares ownership, so a test can still inspect a banner after the game has released
    // its handle.
    banners.push_back(b);
    return b;
}

std::shared_ptr<InterstitialAd> ScriptedAdsSdk::createInterstitialAd(const std::string& unitId) {
    auto a = std::make_shared<Interstitial>();
    a->owner = this;
    a->unitId = unitId;
    interstitials.push_back(a);
    return a;
}

std::shared_ptr<RewardedAd> ScriptedAdsSdk::createRewardedAd(const std::string& unitId) {
    auto a = std::make_shared<Rewarded>();
    a->owner = this;
    a->unitId = unitId;
    rewardeds.push_back(a);
    return a;
}

void ScriptedAdsSdk::completeInitialization(AdapterStatusMap adapters) {
    // Nothing to complete until initialize has stored a handler; an empty handler is ignored too.
    if (!pendingInit) return;
    // Runs a copy, so a handler that calls initialize again can replace pendingInit without
    // destroying the function being run.
    auto cb = pendingInit;
    InitializationStatus st{std::move(adapters)};
    raise([cb, st] { cb(st); });
}

namespace {
template <class T>
T* newest(const std::vector<std::shared_ptr<T>>& v, const std::string& unitId) {
    // Objects are appended as they are created, so searching backwards finds the newest: for units
    // a, b, a, asking for a gives the third.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->unitId == unitId) return it->get();
    return nullptr;
}
template <class T>
int countOf(const std::vector<std::shared_ptr<T>>& v, const std::string& unitId) {
    int n = 0;
    // Each comparison adds 0 or 1. Destroyed ads count as well, since destroy only marks them and
    // leaves them in the list.
    for (auto& p : v) n += p->unitId == unitId;
    return n;
}
}  // namespace

// The returned pointer is borrowed from the list, which keeps the object alive.
ScriptedAdsSdk::Banner* ScriptedAdsSdk::banner(const std::string& u) const { return newest(banners, u); }
ScriptedAdsSdk::Interstitial* ScriptedAdsSdk::interstitial(const std::string& u) const {
    return newest(interstitials, u);
}
ScriptedAdsSdk::Rewarded* ScriptedAdsSdk::rewarded(const std::string& u) const { return newest(rewardeds, u); }
int ScriptedAdsSdk::bannersCreated(const std::string& u) const { return countOf(banners, u); }
int ScriptedAdsSdk::interstitialsCreated(const std::string& u) const { return countOf(interstitials, u); }
int ScriptedAdsSdk::rewardedCreated(const std::string& u) const { return countOf(rewardeds, u); }

}  // namespace eng::ads
