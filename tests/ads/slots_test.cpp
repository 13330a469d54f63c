// Banner, interstitial and rewarded slots: consent extras, bounded retries, full-screen flow, the reward action,
// and SDK events in any order (late, stale, for destroyed objects, from another thread).
#include "ads_test_support.h"

#include <functional>

namespace {

using namespace adstest;
using ads::AdManager;
using ads::BannerAdPosition;
using ads::BannerAdType;
using Extras = std::vector<std::pair<std::string, std::string>>;

// Extras expected on a request unless the stored GDPR value is exactly 1. With 1 the request
// carries no extras, so an empty list in the cases below stands for consent given.
const Extras kNoConsent{{"npa", "1"}, {"rdp", "1"}};

// Runs the whole start-up once per stored consent value and looks at the first load of both
// banners, the interstitial and the rewarded ad. Only 1 counts as consent; 0, 2, -1 and a missing
// key give the same restricted request.
TEST_F(AdsTest, ConsentExtrasOnEveryFirstLoad) {
    struct Case {
        std::optional<int> gdpr;
        Extras expected;
    };
    // Absent is no consent: a parent has not said yes.
    const Case cases[] = {{std::nullopt, kNoConsent}, {1, {}}, {0, kNoConsent}, {2, kNoConsent}, {-1, kNoConsent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gdpr ? std::to_string(*c.gdpr) : "absent");
        // The framework sets the fixture up once per test, so each case rebuilds it by hand. The
        // scripted SDK outlives that rebuild: it has to be installed again, and its lists emptied,
        // or ads of the previous case would spoil the count of two banners below.
        TearDown();
        SetUp();
        eng::ads::setSdk(&sdk);
        sdk.banners.clear();
        sdk.interstitials.clear();
        sdk.rewardeds.clear();
        start();
        // Written after the engine exists and before the ads initialise, because the first
        // requests go out during initialisation. The absent case writes nothing, so the key stays
        // missing instead of holding a default.
        if (c.gdpr) engine->prefs().setInt("GDPR", *c.gdpr);
        EXPECT_EQ(AdManager::IsGDPRConsentGiven(), c.expected.empty());
        initialise();
        // Stops the case here on a wrong count; with an empty list the loop below would pass
        // without checking anything.
        ASSERT_EQ(sdk.banners.size(), 2u);
        for (auto& b : sdk.banners) EXPECT_EQ(b->loads.at(0).extras, c.expected);
        EXPECT_EQ(sdk.interstitial("inter-1")->loads.at(0).extras, c.expected);
        EXPECT_EQ(sdk.rewarded("reward-1")->loads.at(0).extras, c.expected);
    }
}

// Changes the consent while slots are live and checks the request each slot makes next. The
// scripted lookups by unit id give the newest ad object, so loads.at(0) after a replacement is the
// first request of the replacement, not of the ad that went before.
TEST_F(AdsTest, ConsentIsReadFreshForEachRequest) {
    start();
    AdManager::SetGDPRConsent(1);
    initialise();
    EXPECT_TRUE(sdk.interstitial("inter-1")->loads.at(0).extras.empty());

    AdManager::SetGDPRConsent(0);
    // The fallback 99 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine->prefs().getInt("GDPR", 99), 0);
    sdk.interstitial("inter-1")->answerClosed();  // the next interstitial loads at once
    step();
    EXPECT_EQ(sdk.interstitial("inter-1")->loads.at(0).extras, kNoConsent);
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);  // re-request while loading
    EXPECT_EQ(sdk.banner("banner-smart")->loads.at(0).extras, kNoConsent);

    AdManager::SetGDPRConsent(1);
    sdk.rewarded("reward-1")->answerFailed();
    step();
    // The retry waits 10 s of game time after the failure, so the second rewarded object exists
    // only after this wait.
    seconds(10);
    ASSERT_EQ(sdk.rewardedCreated("reward-1"), 2);
    EXPECT_TRUE(sdk.rewarded("reward-1")->loads.at(0).extras.empty()) << "a retry reads the consent again";
}

// One slot kind, seen through the scripted SDK.
struct SlotKind {
    const char* name;
    // Number of ad objects made so far for this unit id. It never goes down, so a retry shows up
    // as exactly one more.
    std::function<int(Scripted&)> created;
    std::function<void(Scripted&)> fail;
    std::function<void(Scripted&)> succeed;
    // Reads the slot's failure count straight from AdManager. It needs no SDK argument, and it
    // looks the slot up on each call because the slots are built again for every kind.
    std::function<int()> counter;
};

// The lambdas look the ad up by id on each call and hold no pointer, since every retry puts a new
// ad object in the slot and an answer from the old one would be ignored. Index 1 of the banner
// array is the slot of banner-rect; index 0 belongs to banner-smart.
const SlotKind kKinds[] = {
    {"banner", [](Scripted& s) { return s.bannersCreated("banner-rect"); },
     [](Scripted& s) { s.banner("banner-rect")->answerFailed(); },
     [](Scripted& s) { s.banner("banner-rect")->answerLoaded(); },
     [] { return AdManager::arrayOfBanners[1]->bannerAdCounter; }},
    {"interstitial", [](Scripted& s) { return s.interstitialsCreated("inter-1"); },
     [](Scripted& s) { s.interstitial("inter-1")->answerFailed(); },
     [](Scripted& s) { s.interstitial("inter-1")->answerLoaded(); },
     [] { return AdManager::arrayOfInititials[0]->interstitialAdCounter; }},
    {"rewarded (load and show failures share the count)", [](Scripted& s) { return s.rewardedCreated("reward-1"); },
     [](Scripted& s) {
         // Alternates the two failures: odd calls fail the load, even calls fail the show. The
         // test makes nine calls, so both sorts fall within one run of failures and have to raise
         // the same counter.
         static int n = 0;
         if (++n % 2) s.rewarded("reward-1")->answerFailed();
         else s.rewarded("reward-1")->answerFailedToShow();
     },
     [](Scripted& s) { s.rewarded("reward-1")->answerLoaded(); },
     [] { return AdManager::arrayOfRewardedVideo[0]->rewardedAdCounter; }},
};

// Each kind goes through two failures, a success, six more failures and then a seventh. Starting
// from one ad object, that creates 2 + 6 = 8 retries and then no more. The first two failures must
// not count towards the limit, because the success in between sets the counter back to 0.
TEST_F(AdsTest, SixRetriesAfterTenSecondsNoSeventhAndASuccessResets) {
    for (const SlotKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        eng::ads::setSdk(&sdk);
        sdk.banners.clear();
        sdk.interstitials.clear();
        sdk.rewardeds.clear();
        start();
        initialise();

        // A failure is retried exactly 10 s of game time later, by a fresh ad object.
        auto failAndRetry = [&](int counterAfter) {
            int before = k.created(sdk);
            k.fail(sdk);
            step();
            EXPECT_EQ(k.counter(), counterAfter);
            step(599);
            EXPECT_EQ(k.created(sdk), before) << "not before 10 s";
            step();
            EXPECT_EQ(k.created(sdk), before + 1) << "at 10 s";
        };
        failAndRetry(1);
        failAndRetry(2);
        // Answers the ad made by the second retry. If the counter were not reset here, the loop
        // below would run into the limit after four failures.
        k.succeed(sdk);
        step();
        EXPECT_EQ(k.counter(), 0);
        for (int i = 1; i <= 6; ++i) failAndRetry(i);  // counter values 0 to 5 each schedule a retry
        int before = k.created(sdk);
        // The counter is already 6, so this failure neither raises it nor starts a wait. The 30 s
        // are three times the retry delay, enough for a late retry to show up.
        k.fail(sdk);
        step();
        seconds(30);
        EXPECT_EQ(k.created(sdk), before) << "the seventh failure of a run schedules nothing";
        EXPECT_EQ(k.counter(), 6);
    }
}

// Compares log lines with text built from the same error object that the scripted SDK hands to the
// slots. It then turns the debug flag off and checks that events are still handled without a line
// being written.
TEST_F(AdsTest, FailureLinesQuoteTheErrorData) {
    start();
    initialise();
    auto err = Scripted::noFill();
    eng::ads::LoadAdErrorEventArgs args{err};
    sdk.banner("banner-smart")->answerFailed(err);
    sdk.rewarded("reward-1")->answerFailed(err);
    sdk.rewarded("reward-1")->answerFailedToShow();
    step();
    EXPECT_EQ(logCount("HandleFailedToReceiveAd event received with message: " + args.toString()), 1);
    EXPECT_EQ(logCount("HandleRewardedAdFailedToLoad event received with message: " + args.toString()), 1);
    // Two lines: one from the banner's failed load and one from the rewarded ad's failed load,
    // which were given the same error.
    EXPECT_EQ(logCount("Load error string: " + err.toString()), 2);
    EXPECT_EQ(logCount("Response info: " + err.responseInfo.toString()), 2);
    EXPECT_EQ(logStartsCount("HandleRewardedAdFailedToShow event received with message: AdError"), 1);

    // The log is cleared after the flag is turned off, so a line found below can come only from
    // the two events that follow. One is a failure and one a success, to cover both sorts of
    // handler.
    AdManager::IS_DEBUG_ALLOWED = false;
    eng::Log::clear();
    sdk.interstitial("inter-1")->answerFailed(err);
    sdk.banner("banner-rect")->answerLoaded();
    step();
    EXPECT_TRUE(eng::Log::lines().empty());
}

TEST_F(AdsTest, InterstitialShownClosedAndReplacedAtOnce) {
    json s = defaultSettings();
    // Two ids give two slots in the order of the list, so index 1 further down is the slot of
    // inter-2.
    s["Android_arrayOfInterstitialID"] = json::array({"inter-1", "inter-2"});
    start(s);
    initialise();
    AdManager::ShowInterstitial();
    EXPECT_EQ(logCount("Not A single Interstitial Ad Loaded Yet!"), 1);

    // Only the second slot is loaded, so the show has to pass over the first one to find an ad.
    sdk.interstitial("inter-2")->answerLoaded();
    step();
    EXPECT_EQ(logCount("HandleAdLoaded event received"), 1);
    EXPECT_TRUE(AdManager::isInterstitialAvailable());
    AdManager::ShowInterstitial();
    EXPECT_EQ(sdk.interstitial("inter-1")->showCalls, 0) << "the first loaded slot in list order";
    EXPECT_EQ(sdk.interstitial("inter-2")->showCalls, 1);
    // A shown ad is used up at once: the slot stops being available at the show, before the close
    // event arrives.
    EXPECT_FALSE(AdManager::isInterstitialAvailable());

    // The close makes a new ad object in the same slot without the 10 s wait that follows a
    // failure.
    sdk.interstitial("inter-2")->answerClosed();
    step();
    EXPECT_EQ(sdk.interstitialsCreated("inter-2"), 2);
    EXPECT_FALSE(AdManager::arrayOfInititials[1]->IsLoaded()) << "not loaded until the new load completes";
    EXPECT_EQ(logCount("HandleAdClosed event received"), 1);
    sdk.interstitial("inter-2")->answerLoaded();
    step();
    EXPECT_TRUE(AdManager::arrayOfInititials[1]->IsLoaded());
}

// Follows one reward action through its life: refused while nothing is loaded, stored by a
// successful show, run once by the reward event and then removed. The same event also replaces the
// used ad, so the slot is loading again in the frame in which the player is rewarded.
TEST_F(AdsTest, RewardActionRunsOnceAndIsCleared) {
    start();
    initialise();
    int rewarded = 0;
    // This action must be dropped. If the slot kept it, a later reward would run it for a show
    // that never took place.
    AdManager::ShowRewardBasedVideo([&] { ++rewarded; });
    EXPECT_EQ(logCount("Not A single rewarded video Ad Loaded Yet!"), 1);
    EXPECT_FALSE(AdManager::arrayOfRewardedVideo[0]->receivedAction) << "not stored when nothing is loaded";

    // Keeps the first ad object by pointer, because after the reward the lookup by id returns its
    // replacement and the test still needs the used one.
    Scripted::Rewarded* ad = sdk.rewarded("reward-1");
    ad->answerLoaded();
    step();
    EXPECT_TRUE(AdManager::isRewardedVideoAvailable());
    AdManager::ShowRewardBasedVideo([&] { ++rewarded; });
    EXPECT_EQ(ad->showCalls, 1);
    // Asking the used-up slot again neither stores the new action nor loses the first.
    int other = 0;
    // Calls the slot directly and so goes round the manager's own search for a loaded slot. The
    // slot itself has to refuse, or the new action would overwrite the one still waiting for its
    // reward.
    AdManager::arrayOfRewardedVideo[0]->Show([&] { ++other; });
    EXPECT_EQ(ad->showCalls, 1);

    ad->answerReward();
    EXPECT_EQ(rewarded, 0) << "on the main thread, at the next frame";
    step();
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(AdManager::arrayOfRewardedVideo[0]->receivedAction);
    EXPECT_EQ(sdk.rewardedCreated("reward-1"), 2) << "the next rewarded ad starts loading";
    EXPECT_EQ(logCount("HandleRewardedAdRewarded event received for 10 coins"), 1);

    // A second reward from the used ad object is stale; one from the new one finds no action.
    ad->answerReward();
    // The reward from the new ad is logged and replaces that ad, which takes the created count
    // from 2 to 3. The stale reward adds neither a log line nor an object.
    sdk.rewarded("reward-1")->answerReward({"stars", 2.5});
    step();
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(logCount("HandleRewardedAdRewarded event received for 2.5 stars"), 1);
    EXPECT_EQ(sdk.rewardedCreated("reward-1"), 3);
}

// A close event on a visible banner destroys the view and starts loading a hidden one. Showing a
// banner that is already loaded keeps its view, so the created count goes from 1 to 2 only through
// the close.
TEST_F(AdsTest, BannerTappedAndBackIsGoneAndReloading) {
    start();
    initialise();
    loadAll();
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    Scripted::Banner* tapped = sdk.banner("banner-smart");
    ASSERT_TRUE(tapped->visible);
    tapped->answerClosed();
    step();
    EXPECT_TRUE(tapped->destroyed);
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 2);
    EXPECT_FALSE(sdk.banner("banner-smart")->visible);
    EXPECT_FALSE(AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER));
    // The shown flag has to be cleared along with the view; the replacement's load below must not
    // bring the banner back on screen.
    EXPECT_FALSE(AdManager::arrayOfBanners[0]->isBannerShown);
    sdk.banner("banner-smart")->answerLoaded();
    step();
    EXPECT_FALSE(sdk.banner("banner-smart")->visible) << "shown again only when asked";
    EXPECT_TRUE(AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER));
}

// Sends each slot kind answers from replaced objects, or answers nobody was waiting for. The rule
// checked throughout is that a slot listens only to its current ad object, so a stale event
// changes neither the loaded state nor the counter, and creates no object.
TEST_F(AdsTest, EventsInAnyOrderLeaveTheSlotsConsistent) {
    start();
    initialise();
    Scripted::Banner* old = sdk.banner("banner-smart");
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);  // replaces the view
    Scripted::Banner* current = sdk.banner("banner-smart");

    // Late answers of the replaced view change nothing.
    old->answerLoaded();
    old->answerClosed();
    old->answerFailed();
    step();
    auto& slot = *AdManager::arrayOfBanners[0];
    EXPECT_FALSE(slot.IsLoaded());
    EXPECT_EQ(slot.bannerAdCounter, 0);
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 2);
    // One second more than the retry delay, so a retry wrongly scheduled by the stale failure
    // would have run by now.
    seconds(11);
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 2) << "a stale failure schedules no retry";

    // Failure and success of the current view arriving together: the last one wins, nothing breaks.
    current->answerFailed();
    current->answerLoaded();
    step();
    EXPECT_TRUE(slot.IsLoaded());
    EXPECT_EQ(slot.bannerAdCounter, 0);
    seconds(10);  // the failure's retry replaces the view: loading again, hidden
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 3);
    EXPECT_FALSE(slot.IsLoaded());

    // A close with no show reloads the interstitial; the destroyed one's events are ignored.
    Scripted::Interstitial* inter = sdk.interstitial("inter-1");
    inter->answerClosed();
    step();
    // The test goes on raising events on this object, so the scripted SDK has to keep destroyed
    // ads in memory. The count of 2 below is the first ad plus the one made by the close.
    ASSERT_TRUE(inter->destroyed);
    inter->answerLoaded();
    inter->answerClosed();
    inter->answerFailed();
    step();
    seconds(11);
    EXPECT_EQ(sdk.interstitialsCreated("inter-1"), 2);
    EXPECT_EQ(AdManager::arrayOfInititials[0]->interstitialAdCounter, 0);

    // A reward with no show runs nothing and reloads; a failure to show of a destroyed ad is ignored.
    Scripted::Rewarded* rew = sdk.rewarded("reward-1");
    // No action is stored, so the reward only replaces the ad. From then on this pointer is the
    // old object, and its failure to show must neither raise the counter nor start a retry.
    rew->answerReward();
    step();
    rew->answerFailedToShow();
    step();
    seconds(11);
    EXPECT_EQ(sdk.rewardedCreated("reward-1"), 2);
    EXPECT_EQ(AdManager::arrayOfRewardedVideo[0]->rewardedAdCounter, 0);
}

// With raiseOnThread the SDK raises its events away from the main thread. Game state may change
// only inside a step, so each check before a step expects the old value and the same check after
// it the new one.
TEST_F(AdsTest, EventsFromAnotherThreadTakeEffectOnTheMainThreadNextFrame) {
    sdk.raiseOnThread = true;
    start();
    step();
    // Completes the initialisation directly, so that the state between the SDK's callback and the
    // next frame can be seen.
    sdk.completeInitialization();
    EXPECT_FALSE(AdManager::isAdInit);
    step();
    ASSERT_TRUE(AdManager::isAdInit);
    sdk.interstitial("inter-1")->answerLoaded();
    sdk.banner("banner-smart")->answerLoaded();
    EXPECT_FALSE(AdManager::arrayOfBanners[0]->isBannerLoaded);
    step();
    EXPECT_TRUE(AdManager::arrayOfBanners[0]->isBannerLoaded);
    EXPECT_TRUE(AdManager::isInterstitialAvailable());
}

TEST_F(AdsTest, EventsPendingWhenTheRunEndsAreDropped) {
    start();
    initialise();
    sdk.banner("banner-smart")->answerFailed();
    sdk.interstitial("inter-1")->answerClosed();
    // Ends the run while both events are still waiting for a frame. A handled close would create a
    // second interstitial in the next step, so a count of 1 shows that it was dropped.
    AdManager::resetClassState();
    step(2);
    EXPECT_EQ(sdk.interstitialsCreated("inter-1"), 1);
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 1);
}

// The delay counts game time: 300 steps, a scene load and 299 more make 599, and the 600th step
// completes the 10 s. The wait therefore cannot belong to an object that goes away with the old
// scene.
TEST_F(AdsTest, CallAfterDelayRunsOnceAfterGameTimeAndOutlivesSceneLoads) {
    start();
    step();
    int runs = 0;
    AdManager::instance->CallAfterDelay([&] { ++runs; }, 10);
    step(300);
    engine->loadScene("Second");
    step(299);
    EXPECT_EQ(runs, 0);
    step();
    EXPECT_EQ(runs, 1);
    // Two more full delays, to show that the call does not repeat.
    seconds(20);
    EXPECT_EQ(runs, 1);

    // Even a delay of 0 waits for the next step; the action never runs inside the call that
    // schedules it.
    AdManager::instance->CallAfterDelay([&] { ++runs; }, 0);
    EXPECT_EQ(runs, 1);
    step();
    EXPECT_EQ(runs, 2);
}

}  // namespace
