// The art threads: a raster job is made by exactly one thread, whether a helper gets to it first or a thread
// that wants it now. Built also under ThreadSanitizer (tools/test.sh), which sees any job two threads touch.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/sdl/render.h"

namespace fs = std::filesystem;

TEST(RasterJobs, EachJobIsMadeOnceHoweverManyThreadsWantItAtOnce) {
    if (!eng::kHelperThreads) GTEST_SKIP() << "no helper threads";
    const fs::path dir = fs::temp_directory_path() / ("dollcake-raster-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path svg = dir / "dot.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="red"/></svg>)";
    // Threads that spin until a job is set out and then all want it in the same instant, with the helper that
    // the job's start gave it: whoever claims it must be alone.
    constexpr int kWanting = 3, kRounds = 8000;
    std::atomic<int> round{-1}, arrived{0};
    std::atomic<eng::sdl::RasterJobs*> current{nullptr};
    std::vector<std::thread> wanting;
    for (int t = 0; t < kWanting; ++t)
        wanting.emplace_back([&] {
            for (int seen = 0; seen < kRounds; ++seen) {
                while (round.load(std::memory_order_acquire) < seen) std::this_thread::yield();
                auto* jobs = current.load(std::memory_order_acquire);
                jobs->waitFor(*jobs->jobs()[0]);
                arrived.fetch_add(1, std::memory_order_acq_rel);
            }
        });
    int twice = 0, wrong = 0;
    for (int r = 0; r < kRounds; ++r) {
        std::vector<std::unique_ptr<eng::sdl::RasterJobs::Job>> list(1);
        list[0] = std::make_unique<eng::sdl::RasterJobs::Job>();
        // most have no file: a job that fails is made too, and in next to no time
        list[0]->key = list[0]->path = r % 10 ? (dir / "none.svg").string() : svg.string();
        list[0]->w = list[0]->h = 4;
        eng::sdl::RasterJobs jobs(std::move(list), true);
        current.store(&jobs, std::memory_order_release);
        round.store(r, std::memory_order_release);
        while (arrived.load(std::memory_order_acquire) < (r + 1) * kWanting) std::this_thread::yield();
        const auto& j = *jobs.jobs()[0];
        twice += j.made.load() != 1;
        wrong += (j.surface == nullptr) != (r % 10 != 0);
    }
    for (auto& t : wanting) t.join();
    EXPECT_EQ(twice, 0) << "jobs made by two threads (of " << kRounds << ")";
    EXPECT_EQ(wrong, 0) << "pictures not made, or made from no file";
    fs::remove_all(dir);
}
