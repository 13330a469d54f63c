// The art threads: a raster job is made by exactly one thread, whether a helper gets to it first or a thread
// that wants it now. Built also under ThreadSanitizer (tools/test.sh), which sees any job two threads touch.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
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

// Jobs let go while their helpers are busy (the next scene changed before its art was made): the drawing thread
// hands them over and goes on; the pictures being made finish and are freed later, the rest are never made. Both
// ways of letting go: the hand-over itself, and a renderer dropping the art it was given ahead.
TEST(RasterJobs, JobsLetGoWhileBeingMadeAreNotWaitedForAndTheRestAreNotMade) {
    if (!eng::kHelperThreads) GTEST_SKIP() << "no helper threads";
    const fs::path dir = fs::temp_directory_path() / ("dollcake-retire-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path svg = dir / "dot.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="red"/></svg>)";
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();

    struct Way {
        const char* what;
        // Lets the jobs go; then `done` until everything about them is freed.
        std::function<void(std::unique_ptr<eng::sdl::RasterJobs>, std::function<bool()>& done)> letGo;
    };
    eng::sdl::RetiredJobs retired;
    std::unique_ptr<eng::sdl::FrameRenderer> frames;
    const Way ways[] = {
        {"handed over", [&](std::unique_ptr<eng::sdl::RasterJobs> jobs, std::function<bool()>& done) {
             retired.add(std::move(jobs));
             EXPECT_EQ(retired.size(), 1u) << "freed while a helper was still busy with it";
             done = [&] {
                 retired.reap();
                 return retired.size() == 0;
             };
         }},
        {"a renderer's art ahead, replaced", [&](std::unique_ptr<eng::sdl::RasterJobs> jobs, std::function<bool()>& done) {
             frames = std::make_unique<eng::sdl::FrameRenderer>(renderer, eng::sdl::MaskPath::cpu);
             frames->takeAhead(std::move(jobs));
             frames->takeAhead(nullptr);
             done = [&] {
                 frames.reset();  // waits for its helpers, if any were still busy
                 return true;
             };
         }},
    };
    for (const Way& way : ways) {
        std::mutex m;
        std::condition_variable cv;
        bool released = false, unreleased = false;
        std::atomic<int> started{0}, finished{0};
        // Each picture is held until the test lets it go (a very slow drawing). The wait's limit only keeps a
        // failing run from hanging: it is reported, never measured.
        auto slow = [&] {
            started.fetch_add(1);
            std::unique_lock lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; })) unreleased = true;
            finished.fetch_add(1);
        };
        constexpr int kJobs = 20;  // more than there are helpers (at most 8)
        std::vector<std::unique_ptr<eng::sdl::RasterJobs::Job>> list;
        for (int i = 0; i < kJobs; ++i) {
            auto j = std::make_unique<eng::sdl::RasterJobs::Job>();
            j->key = std::to_string(i);
            j->path = svg.string();
            j->w = j->h = 4;
            j->beforeMaking = slow;
            list.push_back(std::move(j));
        }
        auto jobs = std::make_unique<eng::sdl::RasterJobs>(std::move(list), true, true);
        while (started.load() == 0) std::this_thread::yield();

        std::function<bool()> done;
        way.letGo(std::move(jobs), done);
        EXPECT_EQ(finished.load(), 0) << way.what << ": letting the jobs go waited for the picture being made";
        {
            std::lock_guard lock(m);
            released = true;
        }
        cv.notify_all();
        while (!done()) std::this_thread::yield();
        EXPECT_FALSE(unreleased) << way.what;
        EXPECT_EQ(finished.load(), started.load()) << way.what;
        EXPECT_LE(started.load(), 8) << way.what << ": jobs not started when they were let go were made all the same";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
    fs::remove_all(dir);
}
