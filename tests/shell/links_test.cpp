// The app record: the rate link is always rebuilt from the running app's identifier, the latest provider wins,
// and nothing opens before any provider existed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/InformationProvider.h"
#include "support/engine_fixture.h"

namespace {

using Scenes = std::vector<std::pair<std::string, std::string>>;

std::string provider(const std::string& more) {
    return R"({"objects": [{"name": "Info", "behaviours": [{"type": "InformationProvider", "settings":
      {"androidAppInfo": {"appName": "Doll Cake", "rateUsLink": "https://typed.example/rate",
       "moreFunLink": ")" + more + R"(", "privacyPolicyLink": "https://p.example/privacy"}}}]}]})";
}

TEST(InformationProvider, OpensNothingBeforeAnyProvider) {
    InformationProvider::selectedAppInfo.reset();
    testsupport::SceneFolder dir(Scenes{{"Main", R"({"objects": []})"}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    InformationProvider::OpenRateUs();
    InformationProvider::OpenMoreFun();
    InformationProvider::OpenPrivacyPolicy();
    EXPECT_TRUE(t->urls().opened().empty());
}

TEST(InformationProvider, RateLinkIsTheStoreEntryOfTheRunningAppAndTheLaterProviderWins) {
    InformationProvider::selectedAppInfo.reset();
    testsupport::SceneFolder dir(Scenes{{"A", provider("https://more.example/a")}, {"B", provider("https://more.example/b")}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("A"));
    t.step();
    InformationProvider::OpenRateUs();
    InformationProvider::OpenMoreFun();
    ASSERT_EQ(t->urls().opened().size(), 2u);
    EXPECT_EQ(t->urls().opened()[0], "market://details?id=" + eng::Engine::appIdentifier());
    EXPECT_EQ(t->urls().opened()[1], "https://more.example/a");

    ASSERT_TRUE(t.open("B"));  // the first provider's scene is gone; the record lives on in the second
    t.step();
    InformationProvider::OpenMoreFun();
    InformationProvider::OpenRateUs();
    InformationProvider::OpenPrivacyPolicy();
    EXPECT_EQ(t->urls().opened()[2], "https://more.example/b");
    EXPECT_EQ(t->urls().opened()[3], "market://details?id=" + eng::Engine::appIdentifier());
    EXPECT_EQ(t->urls().opened()[4], "https://p.example/privacy");
    EXPECT_FALSE(eng::Engine::appIdentifier().empty());
}

}  // namespace
