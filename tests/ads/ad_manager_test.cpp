// The ad manager's start-up, initialisation, gates and banner operations, driven through the scripted SDK.
#include "ads_test_support.h"

namespace {

using namespace adstest;
using ads::AdManager;
using ads::BannerAdPosition;
using ads::BannerAdType;
using eng::ads::AdPosition;
using eng::ads::AdSize;

// The type goes in by name, in the same spelling that FallbackFamilies hands to bannerAdTypeNamed.
json bannerEntry(const std::string& type, const std::string& id) {
    return json{{"bannerAdType", type}, {"bannerId", id}};
}

// Replaces the primary banner list alone; the other default settings stay, and a test may add the
// second and third lists on top.
json settingsWithBanners(json banners) {
    json s = defaultSettings();
    s["Android_arrayOfBannerID"] = std::move(banners);
    return s;
}

// Follows start-up in order: the request configuration and the consent go out before the SDK
// answers, and the slots are built once its completion has reached a frame.
TEST_F(AdsTest, InitialisesOnceWithChildTagSameAppKeyAndConsent) {
    start();
    step(3);
    EXPECT_EQ(sdk.initializeCalls, 1);
    ASSERT_TRUE(sdk.requestConfiguration);
    EXPECT_EQ(sdk.requestConfiguration->tagForChildDirectedTreatment, std::optional<bool>(true));
    EXPECT_TRUE(sdk.requestConfiguration->sameAppKeyEnabled);
    ASSERT_EQ(sdk.consent.size(), 1u);
    EXPECT_EQ(sdk.consent[0], std::make_pair(std::string("gdpr.consent"), false)) << "\"GDPR\" absent: no consent";
    EXPECT_FALSE(AdManager::isAdInit);
    // Three frames have passed, yet without the SDK's completion there is neither the flag nor a
    // banner.
    EXPECT_TRUE(sdk.banners.empty());

    sdk.completeInitialization();
    EXPECT_FALSE(AdManager::isAdInit) << "the completion takes effect on the main thread, at the next frame";
    step();
    EXPECT_TRUE(AdManager::isAdInit);
    EXPECT_EQ(logCount("Adapter: scripted.ready is initialized."), 1);
    EXPECT_EQ(logCount("Adapter: scripted.sleepy not ready."), 1);
    EXPECT_EQ(AdManager::appID, "test-app~0001");

    // One slot per configured unit, in order, each loading and its banner hidden at once.
    ASSERT_EQ(AdManager::arrayOfBanners.size(), 2u);
    ASSERT_EQ(sdk.banners.size(), 2u);
    EXPECT_EQ(sdk.banners[0]->unitId, "banner-smart");
    EXPECT_EQ(sdk.banners[0]->size, AdSize::SmartBanner());
    EXPECT_EQ(sdk.banners[1]->unitId, "banner-rect");
    EXPECT_EQ(sdk.banners[1]->size, AdSize::MediumRectangle());
    for (auto& b : sdk.banners) {
        EXPECT_EQ(b->anchor, AdPosition::top);
        EXPECT_EQ(b->loads.size(), 1u);
        EXPECT_FALSE(b->visible);
        EXPECT_EQ(b->hideCalls, 1);
    }
    // The same completion also builds the interstitial and the rewarded ad, one object for each
    // unit.
    EXPECT_EQ(sdk.interstitialsCreated("inter-1"), 1);
    EXPECT_EQ(sdk.rewardedCreated("reward-1"), 1);
    EXPECT_EQ(sdk.interstitial("inter-1")->loads.size(), 1u);

    // A second completion (or a later Initialize) builds nothing twice.
    sdk.completeInitialization();
    step();
    AdManager::Initialize();
    step(5);
    EXPECT_EQ(sdk.banners.size(), 2u);
    EXPECT_EQ(sdk.initializeCalls, 1);
}

// The zero is stored after start() and before the first frame. With the first test, where the key
// is absent, this covers both ways of having no consent.
TEST_F(AdsTest, ConsentStoredAsZeroReachesTheMediationNetworkAsFalse) {
    start();
    engine->prefs().setInt("GDPR", 0);
    step();
    ASSERT_EQ(sdk.consent.size(), 1u);
    EXPECT_FALSE(sdk.consent[0].second);
}

TEST_F(AdsTest, TheChildTagIsOnWhateverTheSettingSays) {
    for (std::optional<bool> setting : {std::optional<bool>{}, std::optional<bool>{false}}) {
        SCOPED_TRACE(setting ? "isDirectedForChildren false" : "isDirectedForChildren absent");
        // GoogleTest runs SetUp and TearDown once around the whole test, so each pass of the loop
        // has to renew the fixture by hand.
        TearDown();
        SetUp();
        eng::ads::setSdk(&sdk);
        // Cleared so that the ASSERT_TRUE below cannot be met by the configuration the pass before
        // left behind.
        sdk.requestConfiguration.reset();
        json s = defaultSettings();
        // The key is erased for the absent case, since a false or null value would still be a key
        // that is present.
        if (setting) s["isDirectedForChildren"] = *setting;
        else s.erase("isDirectedForChildren");
        start(s);
        step();
        ASSERT_TRUE(sdk.requestConfiguration);
        EXPECT_EQ(sdk.requestConfiguration->tagForChildDirectedTreatment, std::optional<bool>(true));
        EXPECT_TRUE(sdk.requestConfiguration->sameAppKeyEnabled);
    }
}

TEST_F(AdsTest, OfflineStartInitialisesInTheFirstOnlineFrameOnly) {
    start(defaultSettings(), json::array(), /*online=*/false);
    step(30);
    EXPECT_EQ(sdk.initializeCalls, 0);
    // Calls made before initialisation must be dropped, not queued: no banner is created and no
    // message is logged.
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    AdManager::ShowInterstitial();
    EXPECT_FALSE(AdManager::isInterstitialAvailable());
    EXPECT_TRUE(sdk.banners.empty());
    EXPECT_EQ(logCount("Not A single Interstitial Ad Loaded Yet!"), 0) << "a closed gate says nothing";

    setOnline(true);
    step();
    EXPECT_EQ(sdk.initializeCalls, 1);
    // Losing the connection and finding it again is not a new start, so the count stays at 1.
    setOnline(false);
    step(3);
    setOnline(true);
    step(3);
    EXPECT_EQ(sdk.initializeCalls, 1);
}

TEST_F(AdsTest, NoAutomaticInitialisationWhenSwitchedOff) {
    json s = defaultSettings();
    s["isAutoInitialize"] = false;
    start(s);
    step(10);
    EXPECT_EQ(sdk.initializeCalls, 0);
    // Sent by name, as a scene would do it. No frame runs before the check, so the call has to
    // reach the SDK at once.
    engine->send("AdManager", "Initialize");
    EXPECT_EQ(sdk.initializeCalls, 1);
}

// The _banner flag governs the primary list only: the third list, configured here with one unit,
// still gets its slot, and so does the rewarded ad, whose flag is untouched.
TEST_F(AdsTest, LoadFlagsLeaveFamiliesWithoutSlots) {
    json s = defaultSettings();
    s["_banner"] = false;
    s["_interstitial"] = false;
    s["Android_arrayOfBannerID_2"] = json::array({bannerEntry("MEDIUM_RECTANGLE", "banner-third")});
    start(s);
    initialise();
    EXPECT_TRUE(AdManager::arrayOfBanners.empty());
    EXPECT_TRUE(AdManager::arrayOfInititials.empty());
    EXPECT_EQ(AdManager::arrayOfBanners_2.size(), 1u);
    EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 1u);
    // Entries without a slot count as unavailable and nothing is shown or created for them.
    loadAll();
    EXPECT_FALSE(AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER));
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    AdManager::ShowBanner(BannerAdType::LEADERBOARD, BannerAdPosition::BOTTOM_CENTER);
    // The one banner is the third list's; neither request above created another.
    EXPECT_EQ(sdk.banners.size(), 1u);
    EXPECT_TRUE(AdManager::IsBannerAvailable_2());
    // A LEADERBOARD request normally rewrites this entry (see
    // LeaderboardTakesOverTheMediumRectangleEntry). Without a slot to reload, the entry must keep
    // its type.
    EXPECT_EQ(AdManager::arrayOfBannerID->at(1).bannerAdType, BannerAdType::MEDIUM_RECTANGLE);
}

TEST_F(AdsTest, ShowBannerWhileLoadingReloadsThenShowsAtTheAnchor) {
    start();
    initialise();
    Scripted::Banner* first = sdk.banner("banner-smart");
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    // Looked up again because the unit id now leads to the replacement. The scripted SDK keeps the
    // first object, so its destroyed flag can still be read.
    Scripted::Banner* second = sdk.banner("banner-smart");
    ASSERT_NE(first, second) << "a call while loading restarts the loading";
    EXPECT_TRUE(first->destroyed);
    EXPECT_FALSE(second->visible);
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 2);

    // The answer counts from the next frame, hence the step before the availability is asked.
    second->answerLoaded();
    step();
    EXPECT_TRUE(AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER));
    EXPECT_FALSE(second->visible) << "a loaded banner stays hidden until asked";
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    EXPECT_TRUE(second->visible);
    EXPECT_EQ(second->anchor, AdPosition::bottom);
    EXPECT_TRUE(AdManager::arrayOfBanners[0]->isBannerShown);
    // Still 2: showing a loaded banner uses the one that is there, whereas the call during loading
    // made the second.
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 2);

    AdManager::HideBanner(BannerAdType::SMARTBANNER);
    EXPECT_FALSE(second->visible);
    EXPECT_FALSE(AdManager::arrayOfBanners[0]->isBannerShown);
    EXPECT_TRUE(AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER)) << "hidden is still loaded";

    // At a point: the coordinates are truncated to whole density-independent pixels.
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, eng::Vec2{12.9f, 40.2f});
    EXPECT_TRUE(second->visible);
    // 12.9 giving 12 tells truncation from rounding, which would give 13; 40.2 gives 40 either
    // way.
    EXPECT_EQ(second->point, std::make_optional(std::make_pair(12, 40)));
}

TEST_F(AdsTest, AnchorTableAndCustomPositionAsTopCentre) {
    start();
    initialise();
    loadAll();
    // Show is called on the slot itself, so the manager's search by type plays no part in the
    // result.
    auto& slot = *AdManager::arrayOfBanners[0];
    Scripted::Banner* view = sdk.banner("banner-smart");
    // The last two rows are the special ones: CUSTOM_POSITION has no anchor of its own, and 42 is
    // no enumerator; both end at the top centre.
    const std::pair<BannerAdPosition, AdPosition> table[] = {
        {BannerAdPosition::TOP_LEFT, AdPosition::topLeft},         {BannerAdPosition::TOP_CENTER, AdPosition::top},
        {BannerAdPosition::TOP_RIGHT, AdPosition::topRight},       {BannerAdPosition::BOTTOM_LEFT, AdPosition::bottomLeft},
        {BannerAdPosition::BOTTOM_CENTER, AdPosition::bottom},     {BannerAdPosition::BOTTOM_RIGHT, AdPosition::bottomRight},
        {BannerAdPosition::CUSTOM_POSITION, AdPosition::top},      {static_cast<BannerAdPosition>(42), AdPosition::top},
    };
    for (auto [pos, anchor] : table) {
        // No row expects center, so an anchor left over from the row before, or a Show that sets
        // nothing, cannot pass.
        view->anchor = AdPosition::center;
        slot.Show(pos);
        EXPECT_EQ(view->anchor, anchor) << int(pos);
        EXPECT_EQ(slot.selectedBannerAdPosition, anchor);
    }
}

TEST_F(AdsTest, SizeTableIncludingValuesOutsideTheEnumeration) {
    using B = ads::BannerObject;
    EXPECT_EQ(B::sizeFor(BannerAdType::BANNER), AdSize::Banner());
    EXPECT_EQ(B::sizeFor(BannerAdType::SMARTBANNER), AdSize::SmartBanner());
    EXPECT_EQ(B::sizeFor(BannerAdType::ADOPTIVEBANNER), AdSize::AnchoredAdaptiveCurrentOrientationFullWidth());
    EXPECT_EQ(B::sizeFor(BannerAdType::MEDIUM_RECTANGLE), AdSize::MediumRectangle());
    EXPECT_EQ(B::sizeFor(BannerAdType::LEADERBOARD), AdSize::Leaderboard());
    // BANNER_1 shares its size with BANNER, although the two do not stand in for each other when
    // an entry is missing (see FallbackFamilies).
    EXPECT_EQ(B::sizeFor(BannerAdType::BANNER_1), AdSize::Banner());
    // 17 is no enumerator; such a value gets the plain banner size.
    EXPECT_EQ(B::sizeFor(static_cast<BannerAdType>(17)), AdSize::Banner());
}

TEST_F(AdsTest, LeaderboardTakesOverTheMediumRectangleEntry) {
    start(settingsWithBanners(json::array({bannerEntry("BANNER", "b-std"), bannerEntry("MEDIUM_RECTANGLE", "b-rect")})));
    initialise();
    loadAll();
    ASSERT_TRUE(AdManager::IsBannerAvailable(BannerAdType::MEDIUM_RECTANGLE));

    // No entry has the type LEADERBOARD, so the request rewrites entry 1 from MEDIUM_RECTANGLE and
    // loads its unit again at the new size. Entry 0, a BANNER, is of the other family and stays.
    AdManager::ShowBanner(BannerAdType::LEADERBOARD, BannerAdPosition::TOP_CENTER);
    EXPECT_EQ(AdManager::arrayOfBannerID->at(1).bannerAdType, BannerAdType::LEADERBOARD);
    EXPECT_EQ(AdManager::arrayOfBannerID->at(0).bannerAdType, BannerAdType::BANNER);
    Scripted::Banner* view = sdk.banner("b-rect");
    EXPECT_EQ(view->size, AdSize::Leaderboard());
    EXPECT_FALSE(view->visible) << "the overwrite reloads and shows nothing now";
    // Neither type is available now: the old one has left the list, and the new one is still
    // loading.
    EXPECT_FALSE(AdManager::IsBannerAvailable(BannerAdType::MEDIUM_RECTANGLE));
    EXPECT_FALSE(AdManager::IsBannerAvailable(BannerAdType::LEADERBOARD));
    // The overwrite is seen through the manager's own setting too: the lists are shared.
    EXPECT_EQ(AdManager::instance->Android_arrayOfBannerID->at(1).bannerAdType, BannerAdType::LEADERBOARD);

    view->answerLoaded();
    step();
    EXPECT_TRUE(AdManager::IsBannerAvailable(BannerAdType::LEADERBOARD));
    AdManager::ShowBanner(BannerAdType::LEADERBOARD, BannerAdPosition::TOP_CENTER);
    EXPECT_TRUE(view->visible);
    // Two in all: the rectangle made at initialisation and its leaderboard replacement. The last
    // show adds none.
    EXPECT_EQ(sdk.bannersCreated("b-rect"), 2);
}

// Each row asks for a type its list does not hold, so the fallback alone decides. A matching entry
// takes over the requested type and reloads; with no match, the list and the banners stay as they
// were.
TEST_F(AdsTest, FallbackFamilies) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> config;  // type, id
        BannerAdType requested;
        // An index into config, which has the same order as the manager's list.
        int expectedEntry;  // -1: nothing happens
    };
    const Case cases[] = {
        {"BANNER_1 falls to the large family, never to BANNER",
         {{"BANNER", "a"}, {"MEDIUM_RECTANGLE", "b"}}, BannerAdType::BANNER_1, 1},
        {"BANNER_1 entry is no fallback for LEADERBOARD", {{"BANNER_1", "a"}, {"BANNER", "b"}}, BannerAdType::LEADERBOARD, -1},
        {"ADOPTIVEBANNER takes the first small entry", {{"MEDIUM_RECTANGLE", "a"}, {"SMARTBANNER", "b"}, {"BANNER", "c"}},
         BannerAdType::ADOPTIVEBANNER, 1},
        {"BANNER with only large entries", {{"MEDIUM_RECTANGLE", "a"}, {"LEADERBOARD", "b"}}, BannerAdType::BANNER, -1},
        {"MEDIUM_RECTANGLE takes a LEADERBOARD entry", {{"BANNER", "a"}, {"LEADERBOARD", "b"}},
         BannerAdType::MEDIUM_RECTANGLE, 1},
        {"an empty list", {}, BannerAdType::SMARTBANNER, -1},
    };
    int caseNo = 0;
    // Every case starts the game anew with its own list, so the rewriting done by one case cannot
    // reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        eng::ads::setSdk(&sdk);
        // Unit ids of their own per case: the scripted SDK keeps what earlier cases created.
        std::string prefix = std::to_string(++caseNo) + "-";
        json banners = json::array();
        for (auto& [t, id] : c.config) banners.push_back(bannerEntry(t, prefix + id));
        start(settingsWithBanners(banners));
        initialise();
        loadAll();
        // Taken after initialisation, because the SDK still holds the banners of earlier cases;
        // only the growth from here on is checked.
        std::size_t created = sdk.banners.size();
        AdManager::ShowBanner(c.requested, BannerAdPosition::BOTTOM_CENTER);
        for (std::size_t i = 0; i < c.config.size(); ++i) {
            // For the ADOPTIVEBANNER row, entry 1 is the target: its type turns from SMARTBANNER
            // to ADOPTIVEBANNER and its unit has been created twice. Entries 0 and 2 keep their
            // types and their single banner.
            bool target = int(i) == c.expectedEntry;
            auto type = AdManager::arrayOfBannerID->at(i).bannerAdType;
            EXPECT_EQ(type, target ? c.requested : *ads::bannerAdTypeNamed(c.config[i].first)) << i;
            EXPECT_EQ(sdk.bannersCreated(prefix + c.config[i].second), target ? 2 : 1) << i;
            if (target)
                EXPECT_EQ(sdk.banner(prefix + c.config[i].second)->size, ads::BannerObject::sizeFor(c.requested));
        }
        EXPECT_EQ(sdk.banners.size(), created + (c.expectedEntry >= 0 ? 1 : 0));
        // This holds for the target as well: taking over an entry only starts a load, and no
        // answer comes here.
        for (auto& b : sdk.banners) EXPECT_FALSE(b->visible);
    }
}

TEST_F(AdsTest, HideOfATypeConfiguredTwiceHidesOnlyTheFirst) {
    start(settingsWithBanners(
        json::array({bannerEntry("MEDIUM_RECTANGLE", "rect-a"), bannerEntry("MEDIUM_RECTANGLE", "rect-b")})));
    initialise();
    loadAll();
    AdManager::ShowBanner(BannerAdType::MEDIUM_RECTANGLE, BannerAdPosition::BOTTOM_LEFT);
    // Shown through its slot, so that both banners of the one type are on screen before the hide
    // by type.
    AdManager::arrayOfBanners[1]->Show(BannerAdPosition::TOP_RIGHT);
    ASSERT_TRUE(sdk.banner("rect-a")->visible);
    ASSERT_TRUE(sdk.banner("rect-b")->visible);

    AdManager::HideBanner(BannerAdType::MEDIUM_RECTANGLE);
    EXPECT_FALSE(sdk.banner("rect-a")->visible);
    EXPECT_TRUE(sdk.banner("rect-b")->visible);
    EXPECT_TRUE(AdManager::arrayOfBanners[1]->isBannerShown);

    // Unlike the hide by type, this one reaches the second slot too.
    AdManager::HideAllBanners();
    EXPECT_FALSE(sdk.banner("rect-b")->visible);
    EXPECT_FALSE(AdManager::arrayOfBanners[1]->isBannerShown);
}

TEST_F(AdsTest, GatesWhenOfflineAfterInitialisation) {
    start();
    initialise();
    loadAll();
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    ASSERT_TRUE(sdk.banner("banner-smart")->visible);

    // No frame runs between this and the queries, so they have to notice the lost connection at
    // the moment of the call.
    setOnline(false);
    EXPECT_FALSE(AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER));
    EXPECT_FALSE(AdManager::isInterstitialAvailable());
    EXPECT_FALSE(AdManager::isRewardedVideoAvailable());
    std::size_t created = sdk.banners.size();
    // Online, this request would rewrite the MEDIUM_RECTANGLE entry and reload it. Offline, the
    // gate must stop it before either happens, so both the banner count and the entry are checked.
    AdManager::ShowBanner(BannerAdType::LEADERBOARD, BannerAdPosition::BOTTOM_CENTER);
    AdManager::ShowInterstitial();
    EXPECT_EQ(sdk.banners.size(), created);
    EXPECT_EQ(AdManager::arrayOfBannerID->at(1).bannerAdType, BannerAdType::MEDIUM_RECTANGLE);
    EXPECT_EQ(sdk.interstitial("inter-1")->showCalls, 0);
    // Hiding needs only the initialisation.
    AdManager::HideBanner(BannerAdType::SMARTBANNER);
    EXPECT_FALSE(sdk.banner("banner-smart")->visible);
}

// The primary list also holds a BANNER_1 entry as a decoy: its loading must not make the second
// list's query true.
TEST_F(AdsTest, ArgumentLessQueriesLookInTheirOwnLists) {
    json s = settingsWithBanners(json::array({bannerEntry("BANNER", "std"), bannerEntry("BANNER_1", "std-1-in-primary")}));
    s["Android_arrayOfBannerID_1"] = json::array({bannerEntry("BANNER_1", "second")});
    s["Android_arrayOfBannerID_2"] = json::array({bannerEntry("MEDIUM_RECTANGLE", "third")});
    start(s);
    initialise();
    // All units are still loading, so each query starts from false and can only turn true through
    // the answers given below.
    EXPECT_FALSE(AdManager::IsBannerAvailable());
    EXPECT_FALSE(AdManager::IsBannerAvailable_1());
    EXPECT_FALSE(AdManager::IsBannerAvailable_2());
    sdk.banner("std")->answerLoaded();
    step();
    EXPECT_TRUE(AdManager::IsBannerAvailable());
    EXPECT_FALSE(AdManager::IsBannerAvailable_1());
    // The decoy answers first, while the second list's own unit is still loading; the check after
    // it would fail if the query searched by type across the lists.
    sdk.banner("std-1-in-primary")->answerLoaded();
    step();
    EXPECT_FALSE(AdManager::IsBannerAvailable_1()) << "the second list's query looks only in the second list";
    sdk.banner("second")->answerLoaded();
    sdk.banner("third")->answerLoaded();
    step();
    EXPECT_TRUE(AdManager::IsBannerAvailable_1());
    EXPECT_TRUE(AdManager::IsBannerAvailable_2());
}

// Builds the engine by hand, since the second scene needs a manager with settings of its own.
// Those differ in app id and banner list, so anything taken over from them would show in the
// checks.
TEST_F(AdsTest, SecondManagerRemovesItselfAndChangesNothing) {
    json otherSettings = defaultSettings();
    otherSettings["android_AppID"] = "other-app";
    otherSettings["Android_arrayOfBannerID"] = json::array({bannerEntry("LEADERBOARD", "other")});
    writeScenes(defaultSettings(), json::array(), json::array({managerObject(otherSettings)}));
    eng::EngineConfig cfg = game::engineConfig();
    cfg.sceneDir = dir;
    cfg.quietLog = true;
    engine = std::make_unique<eng::Engine>(cfg);
    setOnline(true);
    ASSERT_TRUE(engine->loadSceneNow("First"));
    initialise();
    AdManager* first = AdManager::instance;
    // Kept for comparison after the scene change: the list and the slots must be the same ones,
    // not new ones built from equal settings.
    auto config = AdManager::arrayOfBannerID;
    auto slots = AdManager::arrayOfBanners;

    engine->loadScene("Second");
    // A few frames let the scene change happen and the newcomer remove itself before the managers
    // are counted.
    step(3);
    EXPECT_EQ(engine->currentSceneName(), "Second");
    EXPECT_EQ(engine->findAll("AdManager").size(), 1u);
    EXPECT_EQ(AdManager::instance, first);
    EXPECT_EQ(AdManager::appID, "test-app~0001");
    EXPECT_EQ(AdManager::arrayOfBannerID, config);
    EXPECT_EQ(AdManager::arrayOfBanners, slots);
    EXPECT_EQ(sdk.initializeCalls, 1);
    EXPECT_EQ(sdk.bannersCreated("other"), 0);

    // Entering the first scene again brings a manager that leaves at once too.
    engine->loadScene("First");
    step(3);
    EXPECT_EQ(engine->findAll("AdManager").size(), 1u);
    EXPECT_EQ(AdManager::instance, first);
}

TEST_F(AdsTest, StartUpKeepsTheScreenAwakeAtTheDisplayRate) {
    writeScenes(defaultSettings());
    eng::EngineConfig cfg = game::engineConfig();
    cfg.sceneDir = dir;
    cfg.quietLog = true;
    // Differs from the 30 set below, so finding 90 at the end shows that start-up took the rate
    // from the display.
    cfg.refreshRate = 90;
    engine = std::make_unique<eng::Engine>(cfg);
    engine->setTargetFrameRate(30);
    // Checked before the scene loads, so that the true found afterwards is the manager's doing and
    // not the engine's initial value.
    ASSERT_FALSE(engine->neverSleep());
    ASSERT_TRUE(engine->loadSceneNow("First"));
    step();
    EXPECT_TRUE(engine->neverSleep());
    EXPECT_EQ(engine->targetFrameRate(), 90);
}

TEST_F(AdsTest, ManagerFieldsReadByName) {
    start();
    eng::Object* o = engine->find("AdManager");
    ASSERT_NE(o, nullptr);
    auto* m = o->get<AdManager>();
    // Looks a field up in the manager's table and returns its value as text. An unknown name gives
    // "?", which equals neither "true" nor "false", so a field missing from the table fails its
    // check.
    auto field = [&](std::string_view name) {
        for (auto& f : m->fields())
            if (f.name == name) return f.get(*m);
        return std::string("?");
    };
    EXPECT_EQ(field("isAdInit"), "false");
    EXPECT_EQ(field("isDirectedForChildren"), "true");
    initialise();
    EXPECT_EQ(field("isAdInit"), "true");
    // The call and its completion are separate fields; by this point both have happened.
    EXPECT_EQ(field("InitializationCalled"), "true");
}

}  // namespace

namespace {

// The grown-ups' screens hold the banners off: nothing shows while a hold lasts, holds nest, and the banners come
// back where they were in the frame after the last hold ends, unless someone hid them on purpose meanwhile.
TEST_F(AdsTest, HeldBannersStayOffUntilTheLastHoldEnds) {
    start();
    initialise();
    loadAll();
    Scripted::Banner* smart = sdk.banner("banner-smart");
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    ASSERT_TRUE(smart->visible);

    AdManager::HoldBanners();
    EXPECT_FALSE(smart->visible);
    AdManager::HoldBanners();  // the gate over the corner
    AdManager::ReleaseBanners();
    // Frames pass on purpose: banners come back during an update, so a check without a step could
    // not tell a lasting hold from a return still to come.
    step(2);
    EXPECT_FALSE(smart->visible) << "one hold still lasts";

    // Asked for during a hold: loaded and placed, not on screen.
    Scripted::Banner* rect = sdk.banner("banner-rect");
    // loadAll has already loaded this unit, so the request does not restart a load; the slot just
    // remembers that it is wanted, and where.
    AdManager::ShowBanner(BannerAdType::MEDIUM_RECTANGLE, BannerAdPosition::BOTTOM_LEFT);
    EXPECT_FALSE(rect->visible);
    EXPECT_FALSE(smart->visible);

    AdManager::ReleaseBanners();
    EXPECT_FALSE(smart->visible) << "back from the next frame's update, not in the frame the hold ends";
    // One frame brings back both: the banner shown before the holds and the one asked for during
    // them, each at its own anchor.
    step();
    EXPECT_TRUE(smart->visible);
    EXPECT_EQ(smart->anchor, AdPosition::bottom);
    EXPECT_TRUE(rect->visible);
    EXPECT_EQ(rect->anchor, AdPosition::bottomLeft);
    EXPECT_EQ(sdk.bannersCreated("banner-smart"), 1) << "no reload for coming back";

    // Hidden on purpose during a hold: it stays hidden after it. An extra release changes nothing.
    AdManager::HoldBanners();
    // Of the two banners wanted at this point only this one is hidden, so the release has to bring
    // back the other alone.
    AdManager::HideBanner(BannerAdType::SMARTBANNER);
    AdManager::ReleaseBanners();
    AdManager::ReleaseBanners();
    step();
    EXPECT_FALSE(smart->visible);
    EXPECT_TRUE(rect->visible);
    // Had the extra release taken a count of holds down to -1, this hold would only raise it to 0
    // and the rectangle would stay on screen.
    AdManager::HoldBanners();
    EXPECT_FALSE(rect->visible) << "a release too many does not undo the next hold";
}

}  // namespace
