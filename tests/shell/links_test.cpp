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

// The argument is pasted into the JSON unescaped, so JSON escapes in it are decoded on loading.
// The rate link typed here is a decoy: the tests expect it never to be opened.
std::string provider(const std::string& more) {
    return R"({"objects": [{"name": "Info", "behaviours": [{"type": "InformationProvider", "settings":
      {"androidAppInfo": {"appName": "Doll Cake", "rateUsLink": "https://typed.example/rate",
       "moreFunLink": ")" + more + R"(", "privacyPolicyLink": "https://p.example/privacy"}}}]}]})";
}

TEST(InformationProvider, OpensNothingBeforeAnyProvider) {
    // The record is static, so one left by an earlier test would otherwise still be there and the
    // calls below would open its links.
    shell::InformationProvider::selectedAppInfo.reset();
    testsupport::SceneFolder dir(Scenes{{"Main", R"({"objects": []})"}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Main"));
    shell::InformationProvider::OpenRateUs(t.e());
    shell::InformationProvider::OpenMoreFun(t.e());
    shell::InformationProvider::OpenPrivacyPolicy(t.e());
    EXPECT_TRUE(t->urls().opened().empty());
}

TEST(InformationProvider, RateLinkIsTheStoreEntryOfTheRunningAppAndTheLaterProviderWins) {
    shell::InformationProvider::selectedAppInfo.reset();
    testsupport::SceneFolder dir(Scenes{{"A", provider("https://more.example/a")}, {"B", provider("https://more.example/b")}});
    testsupport::TestEngine t(dir.path());
    ASSERT_TRUE(t.open("A"));
    // With the gate on, each call would wait for a grown-up's answer and the list would still be
    // empty at the checks.
    t->prefs().setInt("parentalGate", 0);  // the gate has tests of its own
    t.step();
    shell::InformationProvider::OpenRateUs(t.e());
    shell::InformationProvider::OpenMoreFun(t.e());
    ASSERT_EQ(t->urls().opened().size(), 2u);
    // Built from the identifier; the rateUsLink in the data is passed over.
    EXPECT_EQ(t->urls().opened()[0], "market://details?id=" + t->appIdentifier());
    EXPECT_EQ(t->urls().opened()[1], "https://more.example/a");

    ASSERT_TRUE(t.open("B"));  // the first provider's scene is gone; the record lives on in the second
    t.step();
    shell::InformationProvider::OpenMoreFun(t.e());
    shell::InformationProvider::OpenRateUs(t.e());
    shell::InformationProvider::OpenPrivacyPolicy(t.e());
    // The list of opened addresses carries on across the scene change, so scene B's three calls
    // land at 2, 3 and 4, in the order they were made.
    EXPECT_EQ(t->urls().opened()[2], "https://more.example/b");
    EXPECT_EQ(t->urls().opened()[3], "market://details?id=" + t->appIdentifier());
    EXPECT_EQ(t->urls().opened()[4], "https://p.example/privacy");
    // An empty identifier would let both rate link checks pass with nothing after "id=".
    EXPECT_FALSE(t->appIdentifier().empty());
}

}  // namespace

// What counts is the start of the address, in either letter case, and then the rest: a space or a
// line break refuses even a web address. The case with \\n reaches the JSON as an escape and
// becomes a real line break when the scene is read.
TEST(InformationProvider, OnlyWebPagesAndTheStoreOpenWhateverTheDataSays) {
    struct Case { std::string address; bool opens; };
    const std::vector<Case> cases = {
        {"https://p.example/more", true}, {"http://p.example/more", true}, {"HTTPS://p.example/more", true},
        {"market://details?id=x", true},  {"--help", false},              {"file:///home/p/.ssh/id_rsa", false},
        {"javascript:alert(1)", false},   {"", false},                    {"https://a.example/ -x", false},
        {"https://a.example/\\n--x", false}, {"intent://x", false},       {"-https://a.example", false},
    };
    for (const auto& c : cases) {
        shell::InformationProvider::selectedAppInfo.reset();
        testsupport::SceneFolder dir(Scenes{{"Main", provider(c.address)}});
        testsupport::TestEngine t(dir.path());
        // Two views of the same call: handed holds what reached the handler, opened() what the
        // engine noted. A refused address must be in neither, and must leave one line in the log.
        std::vector<std::string> handed;
        t->urls().setHandler([&handed](const std::string& a) { handed.push_back(a); });
        ASSERT_TRUE(t.open("Main"));
        t->prefs().setInt("parentalGate", 0);  // the gate has tests of its own
        shell::InformationProvider::OpenMoreFun(t.e());
        EXPECT_EQ(handed.size(), c.opens ? 1u : 0u) << c.address;
        EXPECT_EQ(t->urls().opened().size(), c.opens ? 1u : 0u) << c.address;
        // Expects 0 or 1 in every round, not a running total over the cases.
        EXPECT_EQ(testsupport::loggedCount("address refused: "), c.opens ? 0 : 1) << c.address;
    }
}

// Goes straight to the engine's list, so no provider or gate is involved. With a limit of 100,
// anything from 100 to 200 entries passes after 1000 opens, which leaves room to trim the list in
// batches instead of at each call.
TEST(InformationProvider, ThePlayersListOfOpenedAddressesStaysBounded) {
    testsupport::SceneFolder dir(Scenes{{"Main", R"({"objects": []})"}});
    testsupport::TestEngine t(dir.path());
    t->urls().setLimit(100);
    for (int i = 0; i < 1000; ++i) t->urls().open("https://p.example/" + std::to_string(i));
    EXPECT_LE(t->urls().opened().size(), 200u);
    EXPECT_GE(t->urls().opened().size(), 100u);
    EXPECT_EQ(t->urls().opened().back(), "https://p.example/999") << "the newest are kept";
}
