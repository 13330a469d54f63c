// The one front through which the game shows advertising. It lives on the scene object "AdManager" in the
// first scene, survives scene loads (a second manager arriving with a re-entered scene removes itself), holds
// the ad-unit configuration (scene-data settings), initialises the ads SDK once the network is reachable and
// keeps one slot per configured ad unit. The scenes call its class-wide operations without a reference; each
// does nothing while advertising is not ready.
//
// Threads: everything here runs on the main thread. The SDK's events reach it through the manager's own
// MainThreadQueue, which it drains once a frame from its engine's frame hook.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/BannerObject.h"
#include "ads/BannerTypes.h"
#include "ads/InterstitialObject.h"
#include "ads/MainThreadQueue.h"
#include "ads/RewardedVideoObject.h"
#include "platform/ads/ads_sdk.h"
#include "platform/engine/engine.h"

namespace ads {

// Configuration lists are shared between the manager's settings and the active configuration, so that the
// banner fallback's overwrite of an entry is seen through both.
using BannerList = std::shared_ptr<std::vector<BannerData>>;
using IdList = std::shared_ptr<std::vector<std::string>>;

class AdManager : public eng::Behaviour {
    DC_BEHAVIOUR(AdManager)
public:
    AdManager();
    ~AdManager() override;

    // ---- settings (scene data) -------------------------------------------------------------------------------
    bool isAutoInitialize = true;
    bool isDirectedForChildren = false;  // read and shown; the child-directed tag is on either way
    std::string android_AppID;
    BannerList Android_arrayOfBannerID, Android_arrayOfBannerID_1, Android_arrayOfBannerID_2;
    IdList Android_arrayOfInterstitialID, Android_arrayOfRewardedVideoID;
    std::string iOS_AppID;
    BannerList iOS_arrayOfBannerID, iOS_arrayOfBannerID_1, iOS_arrayOfBannerID_2;
    IdList iOS_arrayOfInterstitialID, iOS_arrayOfRewardedVideoID;
    bool _banner = true, _banner_1 = true, _banner_medium = true, _interstitial = true, _rewarded = true;

    bool InitializationCalled = false;

    // ---- class-wide state --------------------------------------------------------------------------------------
    static inline AdManager* instance = nullptr;
    static inline bool IS_DEBUG_ALLOWED = true;
    static inline bool isAdInit = false;
    static inline std::string appID;
    static inline BannerList arrayOfBannerID = std::make_shared<std::vector<BannerData>>();
    static inline BannerList arrayOfBannerID_1 = std::make_shared<std::vector<BannerData>>();
    static inline BannerList arrayOfBannerID_2 = std::make_shared<std::vector<BannerData>>();
    static inline IdList arrayOfInterstitialID = std::make_shared<std::vector<std::string>>();
    static inline IdList arrayOfRewardedVideoID = std::make_shared<std::vector<std::string>>();
    static inline std::vector<std::shared_ptr<BannerObject>> arrayOfBanners, arrayOfBanners_1, arrayOfBanners_2;
    static inline std::vector<std::shared_ptr<InterstitialObject>> arrayOfInititials;
    static inline std::vector<std::shared_ptr<RewardedVideoObject>> arrayOfRewardedVideo;
    static inline int bannerHolds = 0;
    static inline std::vector<std::weak_ptr<BannerObject>> heldBanners;  // hidden by a hold, to come back
    static inline bool bannersToComeBack = false;

    // ---- class-wide operations ---------------------------------------------------------------------------------
    static void ShowBanner(BannerAdType type, BannerAdPosition position);
    static void ShowBanner(BannerAdType type, eng::Vec2 pointDp);
    static void HideBanner(BannerAdType type);
    static void HideAllBanners();
    // The grown-ups' screens (their gate, their corner, the gallery) hold the banners off: while any hold lasts
    // no banner is on screen, also one asked for meanwhile. When the last hold ends, the banners it took away
    // come back where they were, from the next frame's update, so a grown-ups' screen that follows another
    // (the gate, then the corner) shows none in between.
    static void HoldBanners();
    static void ReleaseBanners();
    static bool BannersHeld() { return bannerHolds > 0; }
    static bool IsBannerAvailable(BannerAdType type);
    static bool IsBannerAvailable();
    static bool IsBannerAvailable_1();
    static bool IsBannerAvailable_2();
    static bool isInterstitialAvailable();
    static void ShowInterstitial();
    static bool isRewardedVideoAvailable();
    static void ShowRewardBasedVideo(std::function<void()> onReward);
    static bool IsInitialized() { return isAdInit; }
    static void Initialize();

    // Consent, network, diagnostics.
    static bool IsGDPRConsentGiven();
    static void SetGDPRConsent(int value);
    static bool IsInternetAvailable();
    static eng::ads::AdRequest CreateAdRequest();  // every slot's request, consent extras included
    static void debugLog(std::string_view line);   // written only while IS_DEBUG_ALLOWED

    // A step sequence on this manager's object: waits `seconds` of game time, then runs the action once.
    void CallAfterDelay(std::function<void()> action, int seconds);
    // What the slots use for their retries: the delayed call on `instance` (nothing when there is none).
    static void callAfterDelayOnInstance(std::function<void()> action, int seconds);

    // The queue the SDK's events go to: the current manager's; null when there is none.
    static std::shared_ptr<MainThreadQueue> events();

    // A fresh process: every class-wide value back to its initial state, pending SDK events dropped.
    static void resetClassState();

    // ---- behaviour ---------------------------------------------------------------------------------------------
    void configure(const eng::Settings& s) override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    const eng::FieldTable& fields() const override;
    // Scene data can reach the argument-less operations by message: "ShowInterstitial", "HideAllBanners",
    // "Initialize" (a scene button whose target is the manager's object).
    const eng::MessageTable& messages() const override;

    static void OnInitializationComplete(const eng::ads::InitializationStatus& status);

private:
    eng::Sequence DelayedCall(std::function<void()> action, int seconds);
    static bool ready();
    // The engine the current manager lives in (its preferences, its network); null when there is none.
    static eng::Engine* managerEngine();
    static void SetupBanners(const BannerList& config, std::vector<std::shared_ptr<BannerObject>>& slots);
    static void RequestInterstitialAds();
    static void RequestRewardBasedVideoAds();
    static void holdShownBanners();
    static void bringBackHeldBanners();
    static void forgetHeld(const BannerObject* slot);
    void leave();
    void showInterstitialMessage() { ShowInterstitial(); }
    void hideAllBannersMessage() { HideAllBanners(); }
    void initializeMessage() { Initialize(); }

    bool duplicate_ = false;
    std::shared_ptr<MainThreadQueue> events_ = std::make_shared<MainThreadQueue>();
    int hook_ = 0;
    eng::Engine* hookEngine_ = nullptr;
};

}  // namespace ads
