// An engine on a scene written for the test, holding the "AdManager" object with the given settings, and the
// scripted ads SDK in place. Time runs at a fixed 60 frames per second.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "game/config.h"
#include "platform/ads/scripted_sdk.h"
#include "platform/engine/engine.h"
#include "support/temp_dir.h"

namespace adstest {

using json = nlohmann::json;
using Scripted = eng::ads::ScriptedAdsSdk;

// The configuration most tests use: the two primary banners the menu and the loading overlay ask for, one
// interstitial and one rewarded unit.
inline json defaultSettings() {
    return json{
        {"isDirectedForChildren", true},
        {"android_AppID", "test-app~0001"},
        {"Android_arrayOfBannerID",
         json::array({json{{"bannerAdType", "SMARTBANNER"}, {"bannerId", "banner-smart"}},
                      json{{"bannerAdType", "MEDIUM_RECTANGLE"}, {"bannerId", "banner-rect"}}})},
        {"Android_arrayOfInterstitialID", json::array({"inter-1"})},
        {"Android_arrayOfRewardedVideoID", json::array({"reward-1"})},
    };
}

inline json managerObject(const json& settings) {
    return json{{"name", "AdManager"}, {"behaviours", json::array({json{{"type", "AdManager"}, {"settings", settings}}})}};
}

class AdsTest : public ::testing::Test {
protected:
    Scripted sdk;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<testsupport::TempDir> temp;
    std::filesystem::path dir;

    void SetUp() override {
        ads::AdManager::resetClassState();
        eng::ads::setSdk(&sdk);
        eng::Log::setQuiet(true);
        eng::Log::clear();
        temp = std::make_unique<testsupport::TempDir>("ads");
        dir = temp->path();
    }
    void TearDown() override {
        engine.reset();
        ads::AdManager::resetClassState();
        eng::ads::setSdk(nullptr);
        temp.reset();
    }

    // Scenes: "First" (the manager and `extra` objects) and "Second" (`second` objects).
    void writeScenes(const json& settings, const json& extra = json::array(), const json& second = json::array()) {
        json first = json::array({managerObject(settings)});
        for (auto& o : extra) first.push_back(o);
        std::ofstream(dir / "build.json") << json{{"scenes", {"First", "Second"}}}.dump();
        std::ofstream(dir / "First.json") << json{{"objects", first}}.dump();
        std::ofstream(dir / "Second.json") << json{{"objects", second}}.dump();
    }

    void start(const json& settings = defaultSettings(), const json& extra = json::array(), bool online = true,
               int width = 1280, int height = 720, float dpi = 160) {
        writeScenes(settings, extra);
        eng::EngineConfig cfg = game::engineConfig();
        cfg.sceneDir = dir;
        cfg.screenWidth = width;
        cfg.screenHeight = height;
        cfg.dpi = dpi;
        cfg.quietLog = true;
        engine = std::make_unique<eng::Engine>(cfg);
        setOnline(online);
        ASSERT_TRUE(engine->loadSceneNow("First"));
    }

    void setOnline(bool on) {
        engine->network().setOverride(on ? eng::Reachability::localNetwork : eng::Reachability::notReachable);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->frame(eng::toFlicks(1.0 / 60));
    }
    void seconds(double s) { step(int(std::llround(s * 60))); }

    // The manager's first frame asks the SDK to initialise; the completion takes effect in the next frame.
    void initialise() {
        step();
        sdk.completeInitialization();
        step();
        ASSERT_TRUE(ads::AdManager::isAdInit);
    }

    // Answers the newest view/ad of each unit of the default configuration as loaded, and lets it take effect.
    void loadAll() {
        for (auto& b : sdk.banners)
            if (!b->destroyed) b->answerLoaded();
        for (auto& a : sdk.interstitials)
            if (!a->destroyed) a->answerLoaded();
        for (auto& a : sdk.rewardeds)
            if (!a->destroyed) a->answerLoaded();
        step();
    }

    static int logCount(const std::string& line) {
        auto& l = eng::Log::lines();
        return int(std::count(l.begin(), l.end(), line));
    }
    static int logStartsCount(const std::string& prefix) {
        int n = 0;
        for (auto& l : eng::Log::lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace adstest
