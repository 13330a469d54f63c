// Inputs that once broke the loader, the session parser or the preference reader, kept so they never return,
// and hand-made ones at the edges of each format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/config.h"
#include "platform/engine/engine.h"
#include "platform/session/session.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {
std::vector<fs::path> inputs(const std::string& target) {
    std::vector<fs::path> out;
    fs::path dir = fs::path(DOLLCAKE_TESTS_DIR) / "fuzz-regressions" / target;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename() != "README.md") out.push_back(e.path());
    // A folder without inputs would make its test pass while checking nothing.
    EXPECT_FALSE(out.empty()) << "no inputs in " << dir;
    return out;
}
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(FuzzRegressions, SceneFilesLoadOrAreRefusedCleanly) {
    for (auto& p : inputs("scene")) {
        testsupport::SceneFolder dir({{"Good", R"({"objects": [{"name": "G"}]})"}, {"Fuzz", read(p)}});
        testsupport::TestEngine t(dir.path());
        ASSERT_TRUE(t.open("Good"));
        if (t.open("Fuzz")) {
            t.step(3);
        } else {
            EXPECT_NE(t->find("G"), nullptr) << p;
        }
    }
}

TEST(FuzzRegressions, SessionScriptsParseOrNameTheLine) {
    for (auto& p : inputs("session")) {
        auto s = eng::parseSession(read(p), "x.session");
        if (!s) {
            EXPECT_EQ(s.error().rfind("x.session:", 0), 0u) << p;
        }
    }
}

TEST(FuzzRegressions, PreferenceFilesReadBackTheSame) {
    for (auto& p : inputs("prefs")) {
        auto v = eng::Prefs::parse(read(p), game::kPrefsHeader);
        auto again = eng::Prefs::parse(eng::Prefs::serialise(v.values, game::kPrefsHeader), game::kPrefsHeader);
        EXPECT_EQ(again.values, v.values) << p;
        EXPECT_TRUE(again.complete) << p;
    }
}
