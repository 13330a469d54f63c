// The banner placeholder: its position table and conversions, and the behaviour on a scene object.
#include "ads_test_support.h"

#include "ads/CustomBannerScript.h"

namespace {

using namespace adstest;
using ads::AdManager;
using ads::BannerAdPosition;
using ads::CustomBannerScript;
using P = BannerAdPosition;

// Each row is worked out by hand in density-independent units, pixels * 160 / dpi, and the ad's
// size is subtracted for the right and bottom edges: 1920 px at 480 dpi is 640, so a 300 wide ad
// at the right starts at 340. The unknown position 42 lands where the top centre does, 640 / 2 -
// 150 = 170. A custom point is used as it is, without the ad's size: (1 - 0.75) * 1080 = 270 px,
// which is 90.
TEST(BannerPlaceholder, PositionTable) {
    struct Case {
        P pos;
        int w, h, screenW, screenH;
        float dpi;
        eng::Vec2 viewport;
        eng::Vec2 expected;
    };
    const Case cases[] = {
        // Medium rectangle at the bottom right of a 1920 x 1080 screen at 480 dpi: W = 640, H = 360.
        {P::BOTTOM_RIGHT, 300, 250, 1920, 1080, 480, {}, {340, 110}},
        // W = 361: 361 / 2 - 300 / 2 = 180 - 150.
        {P::TOP_CENTER, 300, 250, 361, 400, 160, {}, {30, 0}},
        {P::TOP_LEFT, 300, 250, 1920, 1080, 480, {}, {0, 0}},
        {P::TOP_RIGHT, 728, 90, 1920, 1080, 240, {}, {1280 - 728, 0}},
        {P::BOTTOM_LEFT, 728, 90, 1920, 1080, 240, {}, {0, 720 - 90}},
        {P::BOTTOM_CENTER, 728, 90, 1920, 1080, 240, {}, {640 - 364, 720 - 90}},
        {static_cast<P>(42), 300, 250, 1920, 1080, 480, {}, {170, 0}},
        // Viewport fractions have their origin at the bottom left; the SDK's y runs down.
        {P::CUSTOM_POSITION, 300, 250, 1920, 1080, 480, {0.25f, 0.75f}, {160, 90}},
        {P::CUSTOM_POSITION, 300, 250, 1000, 1000, 160, {0.3333f, 0.0015f}, {333, 998}},
        // A screen reporting 0 dpi counts as 160.
        {P::BOTTOM_RIGHT, 300, 250, 1280, 720, 0, {}, {980, 470}},
    };
    for (const Case& c : cases) {
        eng::Vec2 got = CustomBannerScript::pointFor(c.pos, c.w, c.h, c.screenW, c.screenH, c.dpi, c.viewport);
        EXPECT_EQ(got.x, c.expected.x) << int(c.pos) << " " << c.screenW << "x" << c.screenH << "@" << c.dpi;
        EXPECT_EQ(got.y, c.expected.y) << int(c.pos) << " " << c.screenW << "x" << c.screenH << "@" << c.dpi;
    }
}

TEST(BannerPlaceholder, PixelsToDpRoundsHalvesToEven) {
    // At 320 dpi a pixel is half a unit, so 1, 3, 5 and 7 px give the ties 0.5, 1.5, 2.5 and 3.5,
    // which go to 0, 2, 2 and 4. 1000 px at 441 dpi is about 362.8, an ordinary rounding up, and 0
    // dpi converts one to one.
    const std::tuple<int, float, int> cases[] = {
        {1920, 480, 640}, {1, 320, 0}, {3, 320, 2}, {5, 320, 2}, {7, 320, 4}, {100, 0, 100}, {1000, 441, 363},
    };
    for (auto [px, dpi, dp] : cases) EXPECT_EQ(CustomBannerScript::toDp(px, dpi), dp) << px << "@" << dpi;
}

// Returns a one-element array to pass as the `extra` objects of start(). The slot is a child of
// the canvas because the script looks for the scaler among its parents, and its image starts
// opaque white so that a test can see it being cleared.
json placeholder(const std::string& type, const std::string& pos, bool withScaler, eng::Vec3 at = {}) {
    json slot{{"name", "BannerSlot"},
              {"position", {at.x, at.y, at.z}},
              {"ui", {{"rect", {3, 2.5}}, {"image", {1, 1, 1, 1}}}},
              {"behaviours", json::array({json{{"type", "CustomBannerScript"},
                                               {"settings", {{"selectedBannerType", type}, {"selectBannerPosition", pos}}}}})}};
    json canvas{{"name", "Canvas"}, {"children", json::array({slot})}};
    if (withScaler) canvas["ui"] = {{"canvasScaler", true}};
    return json::array({canvas});
}

TEST_F(AdsTest, PlaceholderShowsItsBannerOnceAvailableAndHidesWhenDisabled) {
    start(defaultSettings(), placeholder("MEDIUM_RECTANGLE", "BOTTOM_RIGHT", true), true, 1920, 1080, 480);
    eng::Object* slotObject = engine->find("BannerSlot");
    ASSERT_NE(slotObject, nullptr);
    auto* script = slotObject->get<CustomBannerScript>();
    EXPECT_EQ(slotObject->ui()->image, (eng::Color{0, 0, 0, 0})) << "the placeholder itself is invisible";
    ASSERT_TRUE(script->adSize);
    EXPECT_EQ(script->adSize->width, 300);
    EXPECT_EQ(CustomBannerScript::density(engine->dpi()), 480.f);
    // 480 dpi is three pixels to a unit: 1920 / 3 = 640, and back, 250 * 3 = 750.
    EXPECT_EQ(script->pixelsToBannerSize(1920), 640);
    EXPECT_EQ(script->bannerSizeToPixels(250), 750);

    step(5);  // before the SDK is initialised nothing happens
    EXPECT_FALSE(script->isShown);
    initialise();
    step(3);
    EXPECT_FALSE(script->isAvailable);
    Scripted::Banner* view = sdk.banner("banner-rect");
    view->answerLoaded();
    step();  // the load takes effect in the frame hook, the placeholder sees it in the same frame's update
    EXPECT_TRUE(script->isAvailable);
    EXPECT_TRUE(script->isShown);
    EXPECT_TRUE(view->visible);
    // The same place as the first row of the position table: 640 - 300 and 360 - 250.
    EXPECT_EQ(view->point, std::make_optional(std::make_pair(340, 110)));
    step(10);
    EXPECT_EQ(view->showCalls, 1) << "asked once per enabling";

    // Hiding takes effect inside setActive, with no frame in between, while showing again needs
    // the next frame's update.
    slotObject->setActive(false);
    EXPECT_FALSE(view->visible);
    slotObject->setActive(true);
    step();
    EXPECT_TRUE(view->visible) << "enabled again, it asks again";
    EXPECT_EQ(view->showCalls, 2);
}

// The start defaults, 1280 x 720 at 160 dpi, make a pixel equal a unit, so the point is 0.75 *
// 1280 = 960 and, with y running down, (1 - 0.25) * 720 = 540.
TEST_F(AdsTest, PlaceholderAtACustomPositionUsesItsViewportPlace) {
    // World (3.2, -1.8) on the 12.8 x 7.2 design area is viewport (0.75, 0.25).
    start(defaultSettings(), placeholder("MEDIUM_RECTANGLE", "CUSTOM_POSITION", true, {3.2f, -1.8f, 0}));
    initialise();
    sdk.banner("banner-rect")->answerLoaded();
    step();
    EXPECT_EQ(sdk.banner("banner-rect")->point, std::make_optional(std::make_pair(960, 540)));
}

TEST_F(AdsTest, PlaceholderThatCannotBePlacedShowsNothingWithOneLine) {
    struct Case {
        const char* type;
        bool scaler;
        const char* line;
    };
    // Each row breaks one condition only: the first has a type with a known size but no scaler,
    // the second a scaler but a type without a size.
    const Case cases[] = {
        {"MEDIUM_RECTANGLE", false, "CustomBannerScript on BannerSlot: no canvas scaler among its parents, nothing shown"},
        {"SMARTBANNER", true, "CustomBannerScript on BannerSlot: no banner size for SMARTBANNER, nothing shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The framework has already run SetUp once, so each case first takes that down. The new
        // SetUp also clears the log, which lets the count below expect exactly one line per case.
        TearDown();
        SetUp();
        eng::ads::setSdk(&sdk);
        // The scripted SDK is a member of the fixture and survives TearDown, so the previous
        // case's banners would otherwise still be in the list that loadAll and the last check walk
        // through.
        sdk.banners.clear();
        start(defaultSettings(), placeholder(c.type, "BOTTOM_CENTER", c.scaler));
        initialise();
        // With the banners loaded, a missing ad can't be put down to one that never arrived; the
        // 30 frames after it show that the line isn't repeated every frame.
        loadAll();
        step(30);
        EXPECT_EQ(logCount(c.line), 1);
        for (auto& b : sdk.banners) EXPECT_FALSE(b->visible);
    }
}

TEST_F(AdsTest, PlaceholderDisabledBeforeItsBannerIsHarmless) {
    start(defaultSettings(), placeholder("MEDIUM_RECTANGLE", "BOTTOM_LEFT", true));
    initialise();
    // The slot goes inactive after the SDK is ready but before its banner has loaded, so it is
    // disabled without ever having shown anything.
    engine->find("BannerSlot")->setActive(false);
    step(3);
    EXPECT_FALSE(sdk.banner("banner-rect")->visible);
    sdk.banner("banner-rect")->answerLoaded();
    step();
    EXPECT_FALSE(sdk.banner("banner-rect")->visible);
    // The load did reach the manager, so the banner stays hidden because its slot is inactive and
    // not because the answer was lost.
    EXPECT_TRUE(AdManager::IsBannerAvailable(ads::BannerAdType::MEDIUM_RECTANGLE));
}

}  // namespace
