// Stored preferences survive the game being killed at any moment while it writes them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "game/config.h"
#include "platform/services/prefs.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

TEST(PrefsCrash, KilledMidWriteLeavesOldOrNewValues) {
    fs::path dir = fs::temp_directory_path() / ("dollcake-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "prefs.txt";
    std::mt19937 rng(7);
    int lastSeen = -1, lastGdpr = -1;
    for (int round = 0; round < 300; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The game: keeps writing both keys; every save holds a consistent pair (GDPR is one behind ads
            // between the two writes of an iteration).
            eng::Log::setQuiet(true);
            eng::Prefs p(file, game::kPrefsHeader);
            int i = p.getInt("ads", 0);
            for (;;) {
                ++i;
                p.setInt("ads", i);
                p.setInt("GDPR", i);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 3000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        eng::Log::clear();
        eng::Log::setQuiet(true);
        eng::Prefs read(file, game::kPrefsHeader);
        if (!fs::exists(file)) continue;  // killed before the very first save
        ASSERT_EQ(testsupport::loggedCount("stored preferences unreadable"), 0) << "round " << round;
        int ads = read.getInt("ads", -1), gdpr = read.getInt("GDPR", -1);
        ASSERT_GE(ads, 1) << "round " << round;
        // Every save is a state the game was in: GDPR is written after ads, so it never runs ahead; and a kill
        // never brings back older values.
        EXPECT_LE(gdpr, ads) << "round " << round;
        EXPECT_GE(ads, lastSeen) << "round " << round;
        EXPECT_GE(gdpr, lastGdpr) << "round " << round;
        lastGdpr = gdpr;
        lastSeen = ads;
    }
    EXPECT_GT(lastSeen, 0);
    // Each start clears what killed writers left: after the last one's, nothing of theirs is there.
    int leftovers = 0;
    for (auto& e : fs::directory_iterator(dir)) leftovers += e.path().filename().string() != "prefs.txt";
    EXPECT_EQ(leftovers, 0);
    fs::remove_all(dir);
}
