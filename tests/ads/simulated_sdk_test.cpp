// The simulated SDK with the real ad manager: latency, fill, events on the SDK's own thread, test-ad drawing,
// full-screen ads that pause the game, the rewarded countdown and banner taps.
#include "ads_test_support.h"

#include <thread>

#include "platform/ads/simulated_sdk.h"
#include "platform/sdl/audio.h"

namespace {

using namespace adstest;
using ads::AdManager;
using ads::BannerAdPosition;
using ads::BannerAdType;
using eng::ads::SimulatedAdsSdk;

struct RecordingCanvas : eng::Canvas {
    int w = 1280, h = 720;
    float d = 160;
    struct R { float x, y, w, h; };
    std::vector<R> fills;
    std::vector<std::string> texts;
    int width() const override { return w; }
    int height() const override { return h; }
    float dpi() const override { return d; }
    void fillRect(float x, float y, float rw, float rh, eng::Color) override { fills.push_back({x, y, rw, rh}); }
    void strokeRect(float, float, float, float, float, eng::Color) override {}
    void fillCircle(float, float, float, eng::Color) override {}
    void text(const std::string& s, float, float, float, eng::Color) override { texts.push_back(s); }
    bool hasText(const std::string& s) const { return std::find(texts.begin(), texts.end(), s) != texts.end(); }
};

class SimulatedAds : public AdsTest {
protected:
    std::unique_ptr<SimulatedAdsSdk> sim;

    void startSimulated(json settings = defaultSettings()) {
        start(settings);
        sim = std::make_unique<SimulatedAdsSdk>(*engine);
        eng::ads::setSdk(sim.get());
    }
    void TearDown() override {
        eng::ads::setSdk(nullptr);
        sim.reset();
        AdsTest::TearDown();
    }
    // As the session host does: overlays tick every frame; the game gets its frame unless an ad blocks it.
    void hostStep(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->tick(1.0 / 60);
    }
    int framesUntil(const std::function<bool()>& cond, int limit = 2000) {
        for (int n = 1; n <= limit; ++n) {
            hostStep();
            if (cond()) return n;
        }
        return -1;
    }
};

TEST_F(SimulatedAds, InitialisesAfterTheLatencyWithBothAdapterLines) {
    startSimulated();
    // Frame 1 asks; the answer comes 0.5 s (30 frames) later and takes effect in that frame.
    EXPECT_EQ(framesUntil([] { return AdManager::isAdInit; }), 31);
    EXPECT_EQ(logCount("Adapter: house.test-ads is initialized."), 1);
    EXPECT_EQ(logCount("Adapter: partner.test-mediation not ready."), 1);
    ASSERT_TRUE(sim->requestConfiguration());
    EXPECT_EQ(sim->requestConfiguration()->tagForChildDirectedTreatment, std::optional<bool>(true));
    EXPECT_EQ(sim->mediationConsent("gdpr.consent"), std::optional<bool>(false)) << "no parent has said yes";
}

TEST_F(SimulatedAds, EventsComeFromTheSdkThreadAndTakeEffectOnTheMainThread) {
    startSimulated();
    framesUntil([] { return AdManager::isAdInit; });
    std::thread::id raisedOn;
    bool raisedOnMain = true;
    AdManager::arrayOfBanners[0]->bannerView->OnBannerAdLoaded += [&](const eng::ads::EventArgs&) {
        raisedOn = std::this_thread::get_id();
        raisedOnMain = false;
    };
    int n = framesUntil([] { return AdManager::arrayOfBanners[0]->IsLoaded(); });
    EXPECT_EQ(n, 30);
    EXPECT_FALSE(raisedOnMain);
    EXPECT_NE(raisedOn, std::this_thread::get_id());
}

TEST_F(SimulatedAds, BannerDrawnAtItsRealSizeAndTapCountsAsAVisit) {
    startSimulated();
    framesUntil([] { return AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER); });
    RecordingCanvas hidden;
    sim->draw(hidden);
    EXPECT_TRUE(hidden.fills.empty()) << "a loaded banner stays hidden until shown";

    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    EXPECT_TRUE(sim->isVisible(AdManager::arrayOfBanners[0]->bannerView.get()));
    RecordingCanvas c;
    sim->draw(c);
    ASSERT_FALSE(c.fills.empty());
    EXPECT_EQ(c.fills[0].x, 0);
    EXPECT_EQ(c.fills[0].y, 670);
    EXPECT_EQ(c.fills[0].w, 1280);
    EXPECT_EQ(c.fills[0].h, 50);
    EXPECT_TRUE(c.hasText("Test Ad 1280 x 50"));

    // The medium rectangle at the bottom left, on a 2x screen: 600 x 500 pixels.
    framesUntil([] { return AdManager::IsBannerAvailable(BannerAdType::MEDIUM_RECTANGLE); });
    AdManager::ShowBanner(BannerAdType::MEDIUM_RECTANGLE, BannerAdPosition::BOTTOM_LEFT);
    RecordingCanvas big;
    big.w = 2560, big.h = 1440, big.d = 320;
    sim->draw(big);
    EXPECT_TRUE(big.hasText("Test Ad 300 x 250"));
    bool found = false;
    for (auto& f : big.fills) found |= f.x == 0 && f.y == 1440 - 500 && f.w == 600 && f.h == 500;
    EXPECT_TRUE(found);

    // A press on the smart banner: the visit and the way back (the closed event); the slot reloads hidden.
    EXPECT_TRUE(sim->press({640, 700}));
    EXPECT_FALSE(sim->press({640, 300})) << "elsewhere the game gets the press";
    hostStep();
    EXPECT_FALSE(AdManager::arrayOfBanners[0]->IsLoaded());
    EXPECT_EQ(logCount("HandleAdClosed event received"), 1);
    EXPECT_EQ(framesUntil([] { return AdManager::arrayOfBanners[0]->IsLoaded(); }), 30);
    EXPECT_FALSE(sim->isVisible(AdManager::arrayOfBanners[0]->bannerView.get()));
}

// While a banner is up the camera lays the design area out in the rest of the screen, on every shape and after a
// resize, so nothing a child can press lies under the ad; hidden, the whole screen is the game's again.
TEST_F(SimulatedAds, ABannerLeavesTheDesignAreaClear) {
    startSimulated();
    framesUntil([] { return AdManager::IsBannerAvailable(BannerAdType::SMARTBANNER); });
    struct Shape { const char* what; int w, h; float bannerPx; };
    const Shape shapes[] = {{"16:9", 1280, 720, 50}, {"20:9", 2400, 1080, 90}, {"4:3", 1024, 768, 90},
                            {"2048 x 1536 tablet", 2048, 1536, 90}};
    AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    for (const Shape& sh : shapes) {
        engine->camera().setScreen(sh.w, sh.h);  // the window changes size
        hostStep();
        const eng::Camera& cam = engine->camera();
        EXPECT_FLOAT_EQ(cam.insets().bottom, sh.bannerPx) << sh.what;
        float bannerTop = float(sh.h) - sh.bannerPx;
        // Every corner of the design area is on the screen and clear of the banner.
        for (float x : {-6.4f, 6.4f})
            for (float y : {-3.6f, 3.6f}) {
                eng::Vec2 p = cam.worldToScreen({x, y, 0});
                EXPECT_TRUE(p.x >= -0.01f && p.x <= float(sh.w) + 0.01f && p.y >= -0.01f && p.y <= bannerTop + 0.01f)
                    << sh.what << ": corner " << x << " " << y << " at " << p.x << " " << p.y;
            }
        eng::Vec2 nextBtnEdge = cam.worldToScreen({5.2f, -3.35f, 0});  // the lower edge of a Next button
        EXPECT_FALSE(sim->press(nextBtnEdge)) << sh.what << ": the game gets it, not the ad";
        EXPECT_TRUE(sim->press({float(sh.w) / 2, float(sh.h) - 2})) << sh.what << ": the banner gets its own";
        hostStep();
        framesUntil([] { return AdManager::arrayOfBanners[0]->IsLoaded(); });
        AdManager::ShowBanner(BannerAdType::SMARTBANNER, BannerAdPosition::BOTTOM_CENTER);
    }
    AdManager::HideBanner(BannerAdType::SMARTBANNER);
    hostStep();
    EXPECT_EQ(engine->camera().insets(), eng::Insets{}) << "hidden: the whole screen is the game's";
}

TEST_F(SimulatedAds, InterstitialPausesTheGameUntilClosed) {
    startSimulated();
    framesUntil([] { return AdManager::isInterstitialAvailable(); });
    AdManager::ShowInterstitial();
    EXPECT_EQ(sim->fullScreen(), "interstitial");
    EXPECT_TRUE(engine->gameBlocked());
    auto frames = engine->frameCount();
    hostStep(600);
    EXPECT_EQ(engine->frameCount(), frames) << "no game frames under a full-screen ad";
    EXPECT_EQ(sim->fullScreen(), "interstitial") << "it stays until closed";
    RecordingCanvas c;
    sim->draw(c);
    EXPECT_TRUE(c.hasText("Interstitial"));

    EXPECT_TRUE(sim->press({300, 300})) << "it takes every touch";
    EXPECT_EQ(sim->fullScreen(), "interstitial");
    EXPECT_TRUE(sim->press({1280 - 40, 40})) << "the close button works at once";
    EXPECT_EQ(sim->fullScreen(), "none");
    hostStep();
    EXPECT_EQ(engine->frameCount(), frames + 1);
    EXPECT_EQ(logCount("HandleAdClosed event received"), 1);
    EXPECT_FALSE(AdManager::isInterstitialAvailable());
    EXPECT_EQ(framesUntil([] { return AdManager::isInterstitialAvailable(); }), 30);
}

// As families expect a full-screen ad: the game's music and sounds wait under it and go on after; its close button
// is at least as big as the game's own big buttons on every screen shape and works from the ad's first frame.
TEST_F(SimulatedAds, FullScreenAdHoldsTheSoundAndHasABigCloseButton) {
    eng::sdl::SilentAudio audio;
    startSimulated();
    engine->setAudioBackend(&audio);
    framesUntil([] { return AdManager::isInterstitialAvailable(); });
    struct Shape { const char* what; int w, h; };
    for (Shape sh : {Shape{"16:9", 1280, 720}, Shape{"20:9", 2400, 1080}, Shape{"4:3", 1024, 768},
                     Shape{"2048 x 1536 tablet", 2048, 1536}, Shape{"portrait", 1080, 1920}}) {
        engine->camera().setScreen(sh.w, sh.h);
        hostStep();
        ASSERT_TRUE(AdManager::isInterstitialAvailable()) << sh.what;
        EXPECT_FALSE(audio.paused()) << sh.what;
        AdManager::ShowInterstitial();
        hostStep();
        EXPECT_TRUE(audio.paused()) << sh.what << ": the music waits under the ad";
        EXPECT_TRUE(engine->audioHeld()) << sh.what;
        auto [x, y, w, h] = sim->closeButtonArea();
        const float ppu = engine->camera().pixelsPerUnit();
        for (auto [frame, size] : {std::pair{"next", engine->assets().frameSize("ui", "next")},
                                   std::pair{"pause", engine->assets().frameSize("ui", "pause")}}) {
            float side = std::max(size.x, size.y) * ppu;
            EXPECT_GE(std::min(w, h), side) << sh.what << ": not smaller than the game's " << frame << " button";
        }
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= float(sh.w) && y + h <= float(sh.h)) << sh.what;
        EXPECT_TRUE(sim->press({x + w * 0.1f, y + h * 0.9f})) << sh.what << ": a press near its corner closes it";
        EXPECT_EQ(sim->fullScreen(), "none") << sh.what;
        hostStep();
        EXPECT_FALSE(audio.paused()) << sh.what << ": the music goes on after the ad";
        framesUntil([] { return AdManager::isInterstitialAvailable(); });
    }
    // The app sent to the background during an ad: the sound waits for both to end.
    AdManager::ShowInterstitial();
    hostStep();
    engine->holdAudio(eng::Engine::AudioHold::background, true);
    sim->closeFullScreen();
    hostStep();
    EXPECT_TRUE(audio.paused()) << "still in the background";
    engine->holdAudio(eng::Engine::AudioHold::background, false);
    EXPECT_FALSE(audio.paused());
    engine->setAudioBackend(nullptr);
}

TEST_F(SimulatedAds, RewardAfterTheCountdownRunsTheActionOnceTheGameResumes) {
    startSimulated();
    framesUntil([] { return AdManager::isRewardedVideoAvailable(); });
    int rewarded = 0;
    AdManager::ShowRewardBasedVideo([&] { ++rewarded; });
    EXPECT_EQ(sim->fullScreen(), "rewarded");
    hostStep(299);
    RecordingCanvas c;
    sim->draw(c);
    EXPECT_TRUE(c.hasText("Reward in 1 s"));
    hostStep();
    RecordingCanvas after;
    sim->draw(after);
    EXPECT_TRUE(after.hasText("Reward granted"));
    EXPECT_EQ(rewarded, 0) << "the game is paused under the ad";
    EXPECT_TRUE(sim->closeFullScreen());
    hostStep();
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(logCount("HandleRewardedAdRewarded event received for 1 Reward"), 1);
    hostStep(60);
    EXPECT_EQ(rewarded, 1);
}

TEST_F(SimulatedAds, ClosedBeforeTheCountdownGivesNoReward) {
    startSimulated();
    framesUntil([] { return AdManager::isRewardedVideoAvailable(); });
    int rewarded = 0;
    AdManager::ShowRewardBasedVideo([&] { ++rewarded; });
    hostStep(60);
    EXPECT_TRUE(sim->closeFullScreen());
    hostStep(600);
    EXPECT_EQ(rewarded, 0);
    EXPECT_FALSE(AdManager::isRewardedVideoAvailable()) << "a rewarded ad closed without reward is not replaced";
    EXPECT_TRUE(sim->watchRewardToEnd() == false);
}

TEST_F(SimulatedAds, NoFillAndOfflineLoadsFailAndRetry) {
    startSimulated();
    sim->setFill(false);
    framesUntil([] { return AdManager::isAdInit; });
    hostStep(31);
    EXPECT_EQ(AdManager::arrayOfInititials[0]->interstitialAdCounter, 1);
    EXPECT_EQ(logStartsCount("HandleFailedToReceiveAd event received with message: LoadAdError { \"Code\": 3"), 3);
    sim->setFill(true);
    sim->setLatency(0.1);
    // The failure took effect one frame before these 31 ended; its retry comes 10 s later and answers in 0.1 s.
    int n = framesUntil([] { return AdManager::isInterstitialAvailable(); });
    EXPECT_EQ(n, 600 - 1 + 6);
    EXPECT_EQ(AdManager::arrayOfInititials[0]->interstitialAdCounter, 0);

    setOnline(false);
    AdManager::arrayOfBanners[0]->RequestBanner();
    hostStep(10);
    EXPECT_EQ(logStartsCount("Load error string: { \"Code\": 2, \"Message\": \"Network error.\""), 1);
}

}  // namespace
