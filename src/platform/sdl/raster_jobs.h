// The art's worker threads: sprite frames rasterised in the background, each by exactly one thread, for a
// SpriteCache to take in order. Needs SDL and the engine's platform switches; offers RasterJobs.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace eng::sdl {

// Sprite frames being rasterised on worker threads (entering a scene, or ahead of need while the window opens);
// a SpriteCache makes their textures, in order, as the pixels arrive.
class RasterJobs {
public:
    struct Job {
        std::string key, path, collection, frame;
        int w = 0, h = 0;     // the whole frame's size
        float scale = 0;
        SDL_Rect crop{};      // the part of it made (w 0: all of it)
        std::array<float, 4> view{};  // the world shown when the part was chosen
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        std::string err;
        SDL_Texture* texture = nullptr;  // being uploaded a band at a time
        int uploadedRows = 0;
        std::atomic<bool> claimed{false};  // a thread is making it (a helper, or the one that wants it now)
        std::atomic<bool> done{false};
        std::atomic<int> made{0};  // times rasterised: once, however the threads meet (the tests check)
        int page = 0;  // the browser: the page's own picture of it, on its way (an id of the page's)
        std::function<void()> beforeMaking;  // tests: runs first on the thread that makes it (a slow picture)
    };
    // Starts rasterising at once. `argb`: ARGB8888 surfaces (the software renderer reads them) rather than the
    // rasteriser's own layout. `behindFrames`: art wanted later, made at a low priority so that the frames being
    // drawn meanwhile (the driver's own threads, on a software GL) are not kept waiting for a processor, and only
    // a little ahead of the uploads: its pixels waiting for their textures are the process's peak otherwise.
    // `awaited` (with behindFrames): a scene waits for this art, so it is made at the frames' own priority (on a
    // busy machine the low one would hold the scene for seconds), still only a little ahead of the uploads.
    RasterJobs(std::vector<std::unique_ptr<Job>> jobs, bool argb, bool behindFrames = false, bool awaited = false);
    ~RasterJobs();  // cancels, waits for the workers (see RetiredJobs to not wait); frees what nobody took
    RasterJobs(const RasterJobs&) = delete;
    RasterJobs& operator=(const RasterJobs&) = delete;
    std::vector<std::unique_ptr<Job>>& jobs() { return jobs_; }
    // Waits until the job's pixels are there. A job no helper has started yet is rasterised here, at once: the
    // caller would only wait for the helpers to get round to it.
    void waitFor(Job& j);
    // Whether taking the job's result now would not wait for a helper: its pixels are there, or rasterised on the
    // spot. A picture the page draws is taken here when it has arrived.
    bool ready(Job& j);
    // The browser: every job is drawn by the page's own SVG renderer, between frames (there are no helper threads,
    // and it is many times faster than rasterising here); a job wanted before the page is done is rasterised here.
    void handToPage();
    // Jobs whose result a SpriteCache has taken, from the front.
    std::size_t taken() const { return taken_; }
    void tookOne();
    // No longer wanted: what no thread has started is not started, and helpers held back leave. A picture being
    // made is finished (the rasteriser cannot be stopped halfway).
    void cancel();
    // Every helper thread has finished (joining them now would not wait).
    bool idle() const { return running_.load(std::memory_order_acquire) == 0; }
    // Art wanted later: besides the next picture to be taken (which always goes ahead), at most about this many
    // pixels rasterised and not yet taken (or one picture, when a single picture is larger).
    static constexpr std::size_t kWaitingPixelsBehindFrames = 256u * 1024;

private:
    void make(Job& j);  // on whichever thread claimed it
    void work(bool lowPriority);  // a helper thread's loop
    std::atomic<int> running_{0};  // helpers not finished yet
    std::vector<std::unique_ptr<Job>> jobs_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> threads_;
    bool argb_ = true;
    std::size_t taken_ = 0;  // guarded by mutex_ once there are workers
    std::size_t waitingPixels_ = 0, maxWaitingPixels_ = 0;  // 0: no limit
    std::vector<bool> counted_;  // jobs whose pixels are in waitingPixels_
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable room_;
};

// Jobs no longer wanted, cancelled and kept until their helpers are done, so that letting them go never waits for
// a picture still being made: the drawing thread drops jobs here and frees them later, between frames.
class RetiredJobs {
public:
    RetiredJobs() = default;
    ~RetiredJobs();  // waits for what is still being made (the renderer is going away)
    RetiredJobs(const RetiredJobs&) = delete;
    RetiredJobs& operator=(const RetiredJobs&) = delete;
    // Cancels them; frees them at once when no helper is busy, later otherwise. On the thread that owns their
    // textures (the drawing thread).
    void add(std::unique_ptr<RasterJobs> jobs);
    // Frees those whose helpers have all finished; never waits.
    void reap();
    std::size_t size() const { return jobs_.size(); }

private:
    std::vector<std::unique_ptr<RasterJobs>> jobs_;
};

}  // namespace eng::sdl
