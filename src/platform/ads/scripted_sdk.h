// An ads SDK for tests: it records every call, answers nothing by itself, and lets the test decide when each
// load succeeds or fails, when an ad is closed and when a reward is earned. Events are raised on the calling
// thread, or on a thread of their own (raiseOnThread), like a real SDK.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ads_sdk.h"

namespace eng::ads {

class ScriptedAdsSdk : public AdsSdk {
public:
    // Raise every event on a fresh thread (joined before the call returns).
    bool raiseOnThread = false;

    static LoadAdError noFill();
    static AdapterStatusMap twoAdapters();  // one ready, one not

    struct Banner : BannerView {
        ScriptedAdsSdk* owner = nullptr;
        std::string unitId;
        AdSize size;
        AdPosition anchor = AdPosition::top;
        std::optional<std::pair<int, int>> point;  // set by setPosition(x, y), cleared by an anchor
        std::vector<AdRequest> loads;
        bool visible = false;
        bool destroyed = false;
        int showCalls = 0, hideCalls = 0;

        void loadAd(const AdRequest& r) override { loads.push_back(r); }
        void show() override { visible = true; ++showCalls; }
        void hide() override { visible = false; ++hideCalls; }
        void destroy() override { destroyed = true; visible = false; }
        void setPosition(AdPosition a) override { anchor = a; point.reset(); }
        void setPosition(int x, int y) override { point = std::make_pair(x, y); }

        void answerLoaded();
        void answerFailed(LoadAdError e = noFill());
        void answerClosed();
    };

    struct Interstitial : InterstitialAd {
        ScriptedAdsSdk* owner = nullptr;
        std::string unitId;
        std::vector<AdRequest> loads;
        bool loaded = false;
        bool destroyed = false;
        int showCalls = 0;

        void loadAd(const AdRequest& r) override { loads.push_back(r); loaded = false; }
        bool isLoaded() const override { return loaded; }
        void show() override { ++showCalls; loaded = false; }
        void destroy() override { destroyed = true; loaded = false; }

        void answerLoaded();
        void answerFailed(LoadAdError e = noFill());
        void answerClosed();
    };

    struct Rewarded : RewardedAd {
        ScriptedAdsSdk* owner = nullptr;
        std::string unitId;
        std::vector<AdRequest> loads;
        bool loaded = false;
        bool destroyed = false;
        int showCalls = 0;

        void loadAd(const AdRequest& r) override { loads.push_back(r); loaded = false; }
        bool isLoaded() const override { return loaded; }
        void show() override { ++showCalls; loaded = false; }
        void destroy() override { destroyed = true; loaded = false; }

        void answerLoaded();
        void answerFailed(LoadAdError e = noFill());
        void answerFailedToShow(AdError e = {1, "scripted", "Ad not ready."});
        void answerReward(Reward r = {"coins", 10});
    };

    // ---- AdsSdk
    void setRequestConfiguration(const RequestConfiguration& c) override { requestConfiguration = c; }
    void setMediationConsent(const std::string& key, bool value) override { consent.emplace_back(key, value); }
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override {
        ++initializeCalls;
        pendingInit = std::move(onComplete);
    }
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size, AdPosition anchor) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& unitId) override;
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override;

    // ---- the test's side
    void completeInitialization(AdapterStatusMap adapters = twoAdapters());
    // The newest ad object created for a unit id (null when none).
    Banner* banner(const std::string& unitId) const;
    Interstitial* interstitial(const std::string& unitId) const;
    Rewarded* rewarded(const std::string& unitId) const;
    int bannersCreated(const std::string& unitId) const;
    int interstitialsCreated(const std::string& unitId) const;
    int rewardedCreated(const std::string& unitId) const;

    std::optional<RequestConfiguration> requestConfiguration;
    std::vector<std::pair<std::string, bool>> consent;
    int initializeCalls = 0;
    std::function<void(const InitializationStatus&)> pendingInit;
    std::vector<std::shared_ptr<Banner>> banners;
    std::vector<std::shared_ptr<Interstitial>> interstitials;
    std::vector<std::shared_ptr<Rewarded>> rewardeds;

    void raise(const std::function<void()>& fn) const;
};

}  // namespace eng::ads
