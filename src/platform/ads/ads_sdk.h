// The mobile ads SDK, as far as the game's ad classes use it: request configuration, initialisation with
// adapter statuses, the mediation network's consent metadata, ad requests with string extras, banner views,
// interstitial and rewarded ads.
//
// Threads: SDK calls are made on the main thread. Events may be raised on any thread (the simulated SDK raises
// them on a thread of its own, as a real one may): a subscriber must hand its effects over to the main thread.
// Ownership: ad objects are shared; destroy() ends an ad (no more events from the simulated SDK), the handle may
// live on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/event.h"

namespace eng::ads {

// Events (eng::Event) run their handlers on the raising thread, outside the event's lock.

// ---- configuration and initialisation --------------------------------------------------------------------------

struct RequestConfiguration {
    std::optional<bool> tagForChildDirectedTreatment;  // unset: the SDK's own default
    bool sameAppKeyEnabled = false;

    class Builder;
};

class RequestConfiguration::Builder {
public:
    Builder& setTagForChildDirectedTreatment(bool on) { c_.tagForChildDirectedTreatment = on; return *this; }
    Builder& setSameAppKeyEnabled(bool on) { c_.sameAppKeyEnabled = on; return *this; }
    RequestConfiguration build() const { return c_; }

private:
    RequestConfiguration c_;
};

enum class AdapterState { notReady, ready };
struct AdapterStatus {
    AdapterState state = AdapterState::notReady;
    std::string description;
    int latencyMillis = 0;
};
using AdapterStatusMap = std::map<std::string, AdapterStatus>;
struct InitializationStatus {
    AdapterStatusMap adapters;
};

// ---- requests, errors, rewards ---------------------------------------------------------------------------------

struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;  // in the order added

    class Builder;
    std::optional<std::string> extra(const std::string& key) const;
};

class AdRequest::Builder {
public:
    Builder& addExtra(std::string key, std::string value) {
        r_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    AdRequest build() const { return r_; }

private:
    AdRequest r_;
};

struct ResponseInfo {
    std::string responseId;
    std::string adapter;
    std::string toString() const;
};

struct AdError {
    int code = 0;
    std::string domain;
    std::string message;
    std::string toString() const;
};

struct LoadAdError : AdError {
    ResponseInfo responseInfo;
};

struct EventArgs {};
struct LoadAdErrorEventArgs {
    LoadAdError loadAdError;
    std::string toString() const;
};
struct AdErrorEventArgs {
    AdError adError;
    std::string toString() const;
};
struct Reward {
    std::string type;
    double amount = 0;
};

// ---- banners -----------------------------------------------------------------------------------------------------

// Sizes in density-independent pixels. Smart and adaptive banners take the full screen width and a height the
// SDK chooses (width and height -1 here).
struct AdSize {
    enum class Kind { fixed, smart, adaptive };
    Kind kind = Kind::fixed;
    int width = 320;
    int height = 50;

    static AdSize Banner() { return {Kind::fixed, 320, 50}; }
    static AdSize MediumRectangle() { return {Kind::fixed, 300, 250}; }
    static AdSize Leaderboard() { return {Kind::fixed, 728, 90}; }
    static AdSize SmartBanner() { return {Kind::smart, -1, -1}; }
    static AdSize AnchoredAdaptiveCurrentOrientationFullWidth() { return {Kind::adaptive, -1, -1}; }
    friend bool operator==(const AdSize&, const AdSize&) = default;

    // The size on a screen of that many density-independent pixels.
    std::pair<int, int> resolve(int screenWidthDp, int screenHeightDp) const;
};

enum class AdPosition { top, bottom, topLeft, topRight, bottomLeft, bottomRight, center };

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual void setPosition(AdPosition anchor) = 0;
    virtual void setPosition(int xDp, int yDp) = 0;  // top-left corner, from the screen's top-left corner

    Event<const EventArgs&> OnBannerAdLoaded;
    Event<const LoadAdErrorEventArgs&> OnBannerAdLoadFailed;
    Event<const EventArgs&> OnAdClosed;  // the player came back from the ad a tap opened
};

// ---- full-screen ads ---------------------------------------------------------------------------------------------

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;

    Event<const EventArgs&> OnAdLoaded;
    Event<const LoadAdErrorEventArgs&> OnAdFailedToLoad;
    Event<const EventArgs&> OnAdClosed;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;

    Event<const EventArgs&> OnAdLoaded;
    Event<const LoadAdErrorEventArgs&> OnAdFailedToLoad;
    Event<const AdErrorEventArgs&> OnAdFailedToShow;
    Event<const Reward&> OnUserEarnedReward;
};

// ---- the SDK -------------------------------------------------------------------------------------------------------

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual void setRequestConfiguration(const RequestConfiguration& c) = 0;
    // The mediation network's consent call (a key such as "gdpr.consent" and a boolean).
    virtual void setMediationConsent(const std::string& key, bool value) = 0;
    // The handler runs once, on any thread.
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size, AdPosition anchor) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& unitId) = 0;
    virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) = 0;
};

// The SDK in use; when none is set, an inert one that accepts every call and never answers.
AdsSdk& sdk();
void setSdk(AdsSdk* s);  // not owned; null restores the inert one

}  // namespace eng::ads
