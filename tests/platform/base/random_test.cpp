// The game's random numbers are drawn by the same arithmetic in every build: a seeded session replays exactly in
// the browser too, whose standard library distributes differently. Here they must equal the desktop library's.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <random>

#include "platform/base/core.h"

#if defined(__GLIBCXX__)
namespace {

// Starts both generators from one seed. They must also stay in step: a draw too many or too few on
// one side shifts the comparisons that follow.
struct Pair {
    eng::Random ours;
    std::mt19937_64 theirs;
    explicit Pair(std::uint64_t seed) : theirs(seed) { ours.seed(seed); }
};

TEST(Random, WholeNumbersAsTheStandardLibraryDrawsThem) {
    // The widest range spans 4294967294 values, more than an int can count, so a width worked out
    // in int would overflow.
    const std::pair<int, int> ranges[] = {{0, 1}, {0, 2}, {0, 3}, {0, 10}, {-5, 5}, {-1000, -990}, {3, 4},
                                          {0, 1000000}, {-2147483647, 2147483647}, {7, 7}, {9, 2}};
    for (std::uint64_t seed : {1ull, 12345ull, 0xdeadbeefull, 987654321987ull}) {
        Pair p(seed);
        for (int round = 0; round < 200; ++round)
            for (auto [lo, hi] : ranges) {
                // rangeInt leaves out its upper end while the library includes it, hence hi - 1.
                // For {7, 7} and {9, 2} the answer is lo and nothing is drawn.
                int want = hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi - 1)(p.theirs);
                ASSERT_EQ(p.ours.rangeInt(lo, hi), want) << "seed " << seed << " range " << lo << ".." << hi;
            }
    }
}

TEST(Random, FractionsAsTheStandardLibraryDrawsThem) {
    const std::pair<float, float> ranges[] = {{0, 1}, {-1, 1}, {0.5f, 0.75f}, {-360, 360}, {2, 2}, {1e-3f, 5e3f}};
    for (std::uint64_t seed : {1ull, 42ull, 0xfeedfaceull}) {
        Pair p(seed);
        for (int round = 0; round < 500; ++round)
            for (auto [lo, hi] : ranges) {
                // For {2, 2} the library's generator is left untouched.
                float want = lo == hi ? lo : std::uniform_real_distribution<float>(lo, hi)(p.theirs);
                ASSERT_EQ(p.ours.range(lo, hi), want) << "seed " << seed << " range " << lo << ".." << hi;
            }
    }
}

TEST(Random, ShufflesAsTheStandardLibraryDoes) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        Pair p(seed);
        // Odd and even lengths matter because libstdc++ draws swap positions in pairs and makes
        // one swap apart when the length is even.
        for (std::size_t n : {1u, 2u, 3u, 7u, 10u, 16u}) {
            std::array<int, 16> a{}, b{};
            std::iota(a.begin(), a.begin() + n, 0);
            b = a;
            p.ours.shuffle(a.begin(), a.begin() + std::ptrdiff_t(n));
            std::shuffle(b.begin(), b.begin() + std::ptrdiff_t(n), p.theirs);
            ASSERT_EQ(a, b) << "seed " << seed << ", " << n << " items";
        }
    }
}

}  // namespace
#endif
