// The art's worker threads: how raster jobs are shared out, held back behind the frames, and handed over.
#include "platform/sdl/raster_jobs.h"

#include <algorithm>
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/sdl/svg.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::sdl {

namespace {
// Counts what will really be rasterised: a 100 by 50 crop of a 400 by 300 frame is 5000 pixels,
// not 120000.
std::size_t pixelsOf(const RasterJobs::Job& j) {
    return j.crop.w > 0 ? std::size_t(j.crop.w) * std::size_t(j.crop.h) : std::size_t(j.w) * std::size_t(j.h);
}
}  // namespace

RasterJobs::RasterJobs(std::vector<std::unique_ptr<Job>> jobs, bool argb, bool behindFrames, bool awaited)
    : jobs_(std::move(jobs)), argb_(argb) {
    // With no helpers nothing starts here; each job is then made by waitFor() on the thread that
    // wants it.
    if (jobs_.empty() || !kHelperThreads) return;
    if (behindFrames) {
        maxWaitingPixels_ = kWaitingPixelsBehindFrames;
        counted_.assign(jobs_.size(), false);
    }
    // One processor is left for the caller, with at most 8 helpers: 4 processors give 3, 16 give
    // 8. An unknown count is reported as 0 and still gives 1.
    unsigned n = std::min<unsigned>(std::max(2u, std::thread::hardware_concurrency()) - 1, 8);
    n = std::min<unsigned>(n, unsigned(jobs_.size()));
    // Set before any thread starts, so that a helper finishing early cannot take the count below
    // zero or let idle() come true too soon.
    running_.store(int(n), std::memory_order_relaxed);
    for (unsigned i = 0; i < n; ++i)
        threads_.emplace_back([this, low = behindFrames && !awaited] {
            work(low);
            running_.fetch_sub(1, std::memory_order_release);  // the helper's last touch of this
        });
}

void RasterJobs::work(bool lowPriority) {
#ifdef __linux__
    if (lowPriority) setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);  // this thread alone
#else
    (void)lowPriority;
#endif
    // The shared counter hands each index to one helper; cancel() moves it past the end, which
    // ends every loop.
    for (std::size_t i; (i = next_++) < jobs_.size();) {
        Job& j = *jobs_[i];
        if (j.claimed.load(std::memory_order_acquire)) continue;
        if (maxWaitingPixels_ > 0) {
            const std::size_t px = pixelsOf(j);
            std::unique_lock lock(mutex_);
            // With a limit of 262144 and jobs of 90000 pixels each, while job 0 waits to be taken,
            // jobs 1 and 2 go ahead (180000 behind it) and job 3 waits, as it would make 270000.
            // Taking job 0 makes job 1 the front, leaving 90000 behind, so job 3 may start. The
            // front job passes whatever the total.
            room_.wait(lock, [&] {
                // the next to be taken is going up (a big one over several frames): the rest go on behind it
                const std::size_t front = taken_ < jobs_.size() && counted_[taken_] ? pixelsOf(*jobs_[taken_]) : 0;
                const std::size_t behind = waitingPixels_ - front;
                return stopping_ || i <= taken_ || behind == 0 || behind + px <= maxWaitingPixels_;
            });
            if (stopping_) return;
            // Claimed before it is counted, so pixels made by waitFor() never enter the total.
            if (j.claimed.exchange(true)) continue;  // made meanwhile by the thread that wanted it
            waitingPixels_ += px;
            counted_[i] = true;
        } else if (j.claimed.exchange(true)) {
            continue;
        }
        make(j);
    }
}

void RasterJobs::tookOne() {
    // Without a limit no helper reads taken_, so no lock is needed.
    if (maxWaitingPixels_ == 0) {
        ++taken_;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // A job that waitFor() made itself was never counted and must not be subtracted.
        if (counted_[taken_]) waitingPixels_ -= pixelsOf(*jobs_[taken_]);
        counted_[taken_] = false;
        ++taken_;
    }
    // Wakes all, since each helper waits with its own index and size, and a single one woken might
    // still have no room.
    room_.notify_all();
}

void RasterJobs::cancel() {
    next_ = jobs_.size();
    {
        // Under the lock, so that a helper between testing its condition and falling asleep cannot
        // miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
}

RasterJobs::~RasterJobs() {
    cancel();
    // Joined before anything is freed: a helper may still be writing into its job.
    for (auto& t : threads_) t.join();
    for (auto& j : jobs_) {
        if (j->surface) SDL_FreeSurface(j->surface);
#ifdef __EMSCRIPTEN__
        if (j->page) EM_ASM({ Module.svgPictures.forget($0); }, j->page);
#endif
        if (j->texture) SDL_DestroyTexture(j->texture);
    }
}

#ifdef __EMSCRIPTEN__
void RasterJobs::handToPage() {
    for (auto& j : jobs_)
        if (!j->done.load(std::memory_order_acquire) && j->w > 0 && j->h > 0)
            j->page = EM_ASM_INT({ return Module.svgPictures ? Module.svgPictures.start(UTF8ToString($0), $1, $2, $3, $4, $5, $6) : 0; },
                                 j->path.c_str(), j->w, j->h, j->crop.x, j->crop.y, j->crop.w, j->crop.h);
}

bool RasterJobs::ready(Job& j) {
    // True here does not mean done: with no page picture, waitFor() rasterises the job on the
    // spot.
    if (j.done.load(std::memory_order_acquire) || !j.page) return true;
    int state = EM_ASM_INT({ return Module.svgPictures.state($0); }, j.page);
    if (state == 0) return false;
    if (state > 0) {
        const bool part = j.crop.w > 0;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, part ? j.crop.w : j.w, part ? j.crop.h : j.h, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            EM_ASM({ Module.svgPictures.take($0, $1, $2); }, j.page, s->pixels, s->pitch);
            auto laid = inLayout(s, argb_);
            j.surface = laid ? *laid : nullptr;
            j.err = laid.error();
            j.opaque = makeOpaque(j.surface);
            j.done.store(true, std::memory_order_release);
        }
    }
    EM_ASM({ Module.svgPictures.forget($0); }, j.page);
    j.page = 0;  // not drawn there: rasterised here when it is wanted
    return true;
}
#else
void RasterJobs::handToPage() {}
bool RasterJobs::ready(Job& j) { return !kHelperThreads || j.done.load(std::memory_order_acquire); }
#endif

void RasterJobs::make(Job& j) {
    if (j.beforeMaking) j.beforeMaking();
    j.made.fetch_add(1, std::memory_order_relaxed);
    auto made = rasteriseSvg(j.path, j.w, j.h, argb_, j.crop.w > 0 ? &j.crop : nullptr);
    j.surface = made ? *made : nullptr;
    j.err = made.error();
    j.opaque = makeOpaque(j.surface);
    // Stored last, with release: whoever sees done with acquire also sees the surface, error and
    // opaque flag. A failed job is marked done too, so its waiter wakes.
    j.done.store(true, std::memory_order_release);
    j.done.notify_all();
}

void RasterJobs::waitFor(Job& j) {
#ifdef __EMSCRIPTEN__
    if (!ready(j)) {  // wanted now: not waited for
        EM_ASM({ Module.svgPictures.forget($0); }, j.page);
        j.page = 0;
    }
#endif
    // The exchange lets exactly one thread make the job. If a helper won it, the wait below lasts
    // until that helper is done.
    if (!j.done.load(std::memory_order_acquire) && !j.claimed.exchange(true)) make(j);
    j.done.wait(false, std::memory_order_acquire);
}

void RetiredJobs::add(std::unique_ptr<RasterJobs> jobs) {
    if (!jobs) return;
    jobs->cancel();
    jobs_.push_back(std::move(jobs));
    reap();
}

void RetiredJobs::reap() {
    // Only idle sets are destroyed, so the joins in their destructors do not hold up the calling
    // thread.
    std::erase_if(jobs_, [](const std::unique_ptr<RasterJobs>& j) { return j->idle(); });
}

RetiredJobs::~RetiredJobs() = default;  // each one's own destructor joins its helpers

}  // namespace eng::sdl
