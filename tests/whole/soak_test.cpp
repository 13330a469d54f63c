// Soak: the full playthrough thirty times in one process. Memory that grows from round to round is a leak or a
// cache without a bound; LeakSanitizer (the ASan build) reports what is never freed at exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/config.h"
#include "game/install.h"
#include "platform/session/session.h"
#include "platform/sdl/sdl_app.h"

#if defined(__SANITIZE_ADDRESS__)
#define DOLLCAKE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOLLCAKE_ASAN 1
#endif
#endif

namespace fs = std::filesystem;

namespace {

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int playOnce(const fs::path& shots, std::string& output) {
    eng::SessionOptions opt;
    opt.engine = game::engineConfig();
    opt.script = fs::path(DOLLCAKE_SOURCE_DIR) / "sessions" / "full-playthrough.session";
    opt.shotsDir = shots;
    opt.setupGame = [](eng::Engine& e) { game::install(e); };
    opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
    opt.screenshot = [](eng::Engine& e, const fs::path& png) -> eng::Result<> {
        return eng::sdl::screenshot(e, png);
    };
    std::ostringstream out;
    int rc = eng::runSession(opt, out);
    output = out.str();
    return rc;
}

}  // namespace

TEST(wholeSoak, ThirtyPlaythroughsKeepResidentMemoryFlat) {
    eng::sdl::tuneAllocator();  // as the game's own start does
    constexpr int kRounds = 30;
    constexpr long kAllowedGrowth = 5L * 1024 * 1024;
    fs::path shots = fs::temp_directory_path() / ("dollcake-soak-" + std::to_string(getpid()));
    fs::create_directories(shots);

    long afterFirst = 0;
    for (int round = 1; round <= kRounds; ++round) {
        std::string output;
        ASSERT_EQ(playOnce(shots, output), 0) << "round " << round << ":\n" << output;
        if (round == 1) afterFirst = residentBytes();
    }
    long afterLast = residentBytes();
    fs::remove_all(shots);

    RecordProperty("resident_after_first_kb", std::to_string(afterFirst / 1024));
    RecordProperty("resident_after_last_kb", std::to_string(afterLast / 1024));
    std::printf("resident after round 1: %ld KiB, after round %d: %ld KiB\n", afterFirst / 1024, kRounds,
                afterLast / 1024);
#ifndef DOLLCAKE_ASAN
    EXPECT_LE(afterLast - afterFirst, kAllowedGrowth);
#else
    // ASan keeps freed blocks in quarantine, so resident memory grows whatever the game does; here the thirty
    // rounds are for LeakSanitizer, which checks at exit.
    (void)kAllowedGrowth;
#endif
}
