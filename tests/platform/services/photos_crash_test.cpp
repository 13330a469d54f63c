// Photos survive the game being killed at any moment while it keeps them: every photo and thumbnail there is
// whole, and what a killed writer left is gone after the next start.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/base/core.h"
#include "platform/services/photos.h"

namespace fs = std::filesystem;

namespace {

// A PNG's start (as far as its size), then `fill` bytes and an end mark: a file cut short lacks the mark.
std::string picture(int w, int h, std::size_t fill) {
    auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(std::uint32_t(w)) +
           be32(std::uint32_t(h)) + std::string(9, '\0') + std::string(fill, 'x') + "END";
}

const std::string kPhoto = picture(1280, 720, 177 * 1024), kThumb = picture(384, 216, 20 * 1024);

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int temporariesIn(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        n += it->path().filename().string().find(".tmp") != std::string::npos;
    return n;
}

}  // namespace

TEST(PhotosCrash, KilledWhileKeepingLeavesWholePhotosAndNoLeftoversAfterTheNextStart) {
    fs::path dir = fs::temp_directory_path() / ("dollcake-photos-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    eng::PhotoPlaces places{dir / "Doll Cake", dir / "cache" / "thumbnails"};
    std::mt19937 rng(26);
    int killedMidWrite = 0;
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            eng::Log::setQuiet(true);
            eng::FolderPhotoStore store(places);
            eng::Picture p;
            p.png.assign(kPhoto.begin(), kPhoto.end());
            p.thumbnail.assign(kThumb.begin(), kThumb.end());
            for (;;) (void)store.keep(p);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(300, 4000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        killedMidWrite += temporariesIn(dir) > 0;

        // The next start.
        eng::Log::clear();
        eng::Log::setQuiet(true);
        eng::FolderPhotoStore store(places);
        ASSERT_EQ(temporariesIn(dir), 0) << "round " << round;
        auto all = store.photos();
        ASSERT_LE(all.size(), eng::PhotoStore::kKeep) << "round " << round;
        for (const auto& ph : all) {
            ASSERT_EQ(read(ph.image), kPhoto) << ph.image << " round " << round;
            // A photo kept without its thumbnail (killed in between) gets none made here: no thumbnailer.
            if (ph.thumbnail != ph.image) ASSERT_EQ(read(ph.thumbnail), kThumb) << ph.thumbnail << " round " << round;
        }
        ASSERT_EQ(eng::Log::lines().size(), 0u) << eng::Log::lines().front();
    }
    // The kills did land inside writes, or this test showed nothing.
    EXPECT_GT(killedMidWrite, kRounds / 10);
    std::cout << "[ info ] " << killedMidWrite << " of " << kRounds << " kills left a temporary file behind\n";
    fs::remove_all(dir);
}
