/*
 * Simulates an ads SDK inside the engine: loads succeed or fail after a set latency, and test
 * banners and full-screen ads are drawn as an overlay that also takes the touches on them. State
 * lives in one Core under one mutex, shared by the SDK object and the ads it creates. Calls put
 * jobs on Core's queue instead of raising events directly; tick() moves the simulated clock and
 * waits while due jobs run, on the worker thread or in place. Jobs run with the mutex released, so
 * handlers can call back into the SDK. Full-screen ads share a single screen slot, filled by
 * show() and emptied by closeFullScreen().
 */
#include "platform/ads/simulated_sdk.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"

namespace eng::ads {

namespace {
// Declared ahead because Core holds weak pointers to these types, while their definitions need
// Core to be complete.
struct SimBanner;
struct SimInterstitial;
struct SimRewarded;

constexpr const char* kReadyAdapter = "house.test-ads";
constexpr const char* kSleepyAdapter = "partner.test-mediation";
}  // namespace

struct SimulatedAdsSdk::Core {
    mutable std::mutex m;
    std::condition_variable cv;
    // Simulated time: it moves only in advance(), so without ticks no load finishes and no event
    // is raised.
    Flicks clock = 0;
    // `advancing` lets the worker take jobs only while the main thread waits in advance(). `busy`
    // marks a job already off the queue but still running; without it advance() could see nothing
    // due and return in the middle of a handler.
    bool stop = false, advancing = false, busy = false;

    struct Job {
        Flicks due;
        // Breaks ties between jobs due at the same time, so they run in the order they were
        // scheduled.
        std::uint64_t seq;
        std::function<void()> fn;
    };
    std::vector<Job> jobs;
    std::uint64_t nextSeq = 0;
    std::uint64_t responses = 0;

    bool fill = true;
    double latency = 0.5;
    std::optional<RequestConfiguration> config;
    std::map<std::string, bool> consent;
    std::function<bool()> online;  // main thread only; null once the SDK is gone

    std::vector<std::weak_ptr<SimBanner>> banners;
    // The one full-screen ad being shown. The ads are held weakly, so the screen stays up if its
    // ad is destroyed or released, and closing it then raises nothing.
    struct Screen {
        bool rewarded = false;
        std::weak_ptr<SimInterstitial> interstitial;
        std::weak_ptr<SimRewarded> rewardedAd;
        double left = kRewardCountdown;
        bool granted = false;
    };
    std::optional<Screen> screen;
    std::thread worker;

    // ---- with `m` held
    void schedule(double delaySeconds, std::function<void()> fn) {
        // The delay counts from the current simulated clock and a negative one becomes 0. Even a
        // job with no delay waits for the next advance(), or for the one in progress when a
        // handler schedules it.
        jobs.push_back({clock + toFlicks(std::max(0.0, delaySeconds)), nextSeq++, std::move(fn)});
        cv.notify_all();
    }
    bool anyDue() const {
        return std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.due <= clock; });
    }
    // Called for every load, successful ones too, so the number in the response id counts load
    // requests rather than failures.
    LoadAdError loadError(bool offline) {
        LoadAdError e;
        e.code = offline ? 2 : 3;
        e.domain = "sim.ads";
        e.message = offline ? "Network error." : "No fill.";
        e.responseInfo = {"sim-" + std::to_string(++responses), kReadyAdapter};
        return e;
    }
    // False once the destructor has cleared `online`, so a load on an ad that outlives the SDK is
    // treated as offline and does not touch the engine.
    bool onlineNow() const { return online && online(); }

    Job takeNext() {  // the earliest job; there is one
        auto it = std::min_element(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        Job job = std::move(*it);
        jobs.erase(it);
        return job;
    }

    // Without helper threads (the browser) what has come due is raised on the main thread, in the same order.
    void raiseDueInPlace(std::unique_lock<std::mutex>& lk) {
        while (!stop && anyDue()) {
            Job job = takeNext();
            // The mutex is not recursive: a handler that calls loadAd() or show() would deadlock
            // if it were still held. The loop then looks at the queue afresh, as the handler may
            // have added jobs.
            lk.unlock();
            job.fn();
            lk.lock();
        }
    }

    // ---- the SDK's thread: raises what has come due while the main thread advances the clock
    void run() {
        std::unique_lock lk(m);
        for (;;) {
            cv.wait(lk, [&] { return stop || (advancing && anyDue()); });
            // Jobs still queued at shutdown are dropped, not raised.
            if (stop) return;
            Job job = takeNext();
            busy = true;
            lk.unlock();
            job.fn();
            lk.lock();
            busy = false;
            // Wakes advance(), which waits on the same condition variable for the queue to have
            // nothing due and no job running.
            cv.notify_all();
        }
    }

    // The clock takes the whole step before any job runs, so delays set by handlers count from the
    // end of the step. With a 1 s step from 0, a load due at 0.5 is raised with the clock at 1; if
    // its handler loads again at 0.5 s latency, that answer is due at 1.5, not 1.0.
    void advance(Flicks dt) {
        std::unique_lock lk(m);
        clock += dt;
        if (!worker.joinable()) return raiseDueInPlace(lk);
        advancing = true;
        cv.notify_all();
        // Returns only when nothing is due and no handler is running, so the events of a tick,
        // including zero-delay jobs added by handlers, are finished before the main thread goes
        // on.
        cv.wait(lk, [&] { return stop || (!busy && !anyDue()); });
        advancing = false;
    }
};

using Core = SimulatedAdsSdk::Core;

namespace {

struct SimBanner : BannerView, std::enable_shared_from_this<SimBanner> {
    std::shared_ptr<Core> core;
    std::string unitId;
    AdSize size;
    AdPosition anchor = AdPosition::top;
    std::optional<std::pair<int, int>> point;
    bool loaded = false, shown = false, destroyed = false;
    // Number of the latest load request; a job carrying an older number is out of date.
    std::uint64_t load = 0;

    // The outcome is fixed here, at request time, and only its delivery waits. A newer loadAd()
    // silences an older one: with 0.5 s latency, loads at 0 and 0.3 give jobs at 0.5 and 0.8; the
    // first finds load 2 against its own 1 and returns, the second raises the event. A banner on
    // screen disappears until its new load succeeds.
    void loadAd(const AdRequest&) override {
        std::lock_guard lk(core->m);
        if (destroyed) return;
        loaded = false;
        std::uint64_t n = ++load;
        bool online = core->onlineNow();
        bool ok = online && core->fill;
        LoadAdError err = core->loadError(!online);
        // The job holds the ad weakly, so a pending load does not keep a released ad alive; its
        // answer is then dropped.
        core->schedule(core->latency, [w = weak_from_this(), n, ok, err] {
            auto self = w.lock();
            if (!self) return;
            {
                std::lock_guard lk2(self->core->m);
                if (self->destroyed || self->load != n) return;
                self->loaded = ok;
            }
            // Raised after the inner lock has ended, because a handler may well call show() or
            // loadAd(), which lock the same mutex.
            if (ok)
                self->OnBannerAdLoaded.raise({});
            else
                self->OnBannerAdLoadFailed.raise({err});
        });
    }
    void show() override {
        std::lock_guard lk(core->m);
        // May come before the load is done: the wish is remembered and the banner appears once
        // loading succeeds.
        shown = true;
    }
    void hide() override {
        std::lock_guard lk(core->m);
        shown = false;
    }
    void destroy() override {
        std::lock_guard lk(core->m);
        destroyed = true;
        loaded = shown = false;
    }
    void setPosition(AdPosition a) override {
        std::lock_guard lk(core->m);
        anchor = a;
        point.reset();
    }
    void setPosition(int x, int y) override {
        std::lock_guard lk(core->m);
        point = std::make_pair(x, y);
    }
    // Needs core->m held by the caller, as the name says; it does not lock.
    bool visibleLocked() const { return loaded && shown && !destroyed; }

    void raiseClosedLater() {  // with core->m held
        core->schedule(0, [w = weak_from_this()] {
            auto self = w.lock();
            if (!self) return;
            {
                std::lock_guard lk(self->core->m);
                if (self->destroyed) return;
            }
            self->OnAdClosed.raise({});
        });
    }
};

// Loading shared by both full-screen kinds.
template <class Ad>
void loadFullScreen(Ad& ad) {
    std::lock_guard lk(ad.core->m);
    if (ad.destroyed) return;
    ad.loaded = false;
    std::uint64_t n = ++ad.load;
    bool online = ad.core->onlineNow();
    bool ok = online && ad.core->fill;
    LoadAdError err = ad.core->loadError(!online);
    ad.core->schedule(ad.core->latency, [w = ad.weak_from_this(), n, ok, err] {
        auto self = w.lock();
        if (!self) return;
        {
            std::lock_guard lk2(self->core->m);
            if (self->destroyed || self->load != n) return;
            self->loaded = ok;
        }
        if (ok)
            self->OnAdLoaded.raise({});
        else
            self->OnAdFailedToLoad.raise({err});
    });
}

struct SimInterstitial : InterstitialAd, std::enable_shared_from_this<SimInterstitial> {
    std::shared_ptr<Core> core;
    std::string unitId;
    bool loaded = false, destroyed = false;
    std::uint64_t load = 0;

    void loadAd(const AdRequest&) override { loadFullScreen(*this); }
    bool isLoaded() const override {
        std::lock_guard lk(core->m);
        return loaded && !destroyed;
    }
    void show() override {
        std::lock_guard lk(core->m);
        // Does nothing, and raises nothing, when the ad is not loaded or another full-screen ad is
        // up; in the latter case it stays loaded and can be shown later.
        if (!loaded || destroyed || core->screen) return;
        loaded = false;  // an interstitial is shown once
        Core::Screen s;
        s.interstitial = weak_from_this();
        core->screen = s;
    }
    void destroy() override {
        std::lock_guard lk(core->m);
        destroyed = true;
        loaded = false;
    }
};

struct SimRewarded : RewardedAd, std::enable_shared_from_this<SimRewarded> {
    std::shared_ptr<Core> core;
    std::string unitId;
    bool loaded = false, destroyed = false;
    std::uint64_t load = 0;

    void loadAd(const AdRequest&) override { loadFullScreen(*this); }
    bool isLoaded() const override {
        std::lock_guard lk(core->m);
        return loaded && !destroyed;
    }
    void show() override {
        std::lock_guard lk(core->m);
        if (destroyed) return;
        // Unlike an interstitial, a refused show is reported through OnAdFailedToShow. An ad
        // refused because the screen is taken stays loaded.
        if (!loaded || core->screen) {
            core->schedule(0, [w = weak_from_this()] {
                if (auto self = w.lock()) self->OnAdFailedToShow.raise({{1, "sim.ads", "Ad not ready."}});
            });
            return;
        }
        loaded = false;
        Core::Screen s;
        s.rewarded = true;
        s.rewardedAd = weak_from_this();
        core->screen = s;
    }
    void destroy() override {
        std::lock_guard lk(core->m);
        destroyed = true;
        loaded = false;
    }
};

// With core.m held.
void grantReward(Core& core) {
    if (!core.screen || !core.screen->rewarded || core.screen->granted) return;
    core.screen->granted = true;
    core.schedule(0, [w = core.screen->rewardedAd] {
        auto self = w.lock();
        if (!self) return;
        {
            std::lock_guard lk(self->core->m);
            if (self->destroyed) return;
        }
        self->OnUserEarnedReward.raise(Reward{"Reward", 1});
    });
}

struct Rect {
    float x, y, w, h;
    // Left and top edges are inside, right and bottom edges outside, so touching rectangles do not
    // both claim a point.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// Pixels per density-independent pixel, with 160 dpi as 1: 320 dpi gives 2. An unknown dpi (0 or
// less) counts as 160.
float scaleOf(float dpi) { return (dpi > 0 ? dpi : 160.f) / 160.f; }

// Where a banner is on a screen of w x h pixels, and its size in density-independent pixels.
Rect bannerRect(const SimBanner& b, int w, int h, float dpi, std::pair<int, int>& sizeDp) {
    float s = scaleOf(dpi);
    int wDp = int(std::lround(w / s)), hDp = int(std::lround(h / s));
    sizeDp = b.size.resolve(wDp, hDp);
    float bw = float(sizeDp.first) * s, bh = float(sizeDp.second) * s;
    if (b.point) return {float(b.point->first) * s, float(b.point->second) * s, bw, bh};
    float cx = (float(w) - bw) / 2, right = float(w) - bw, bottom = float(h) - bh;
    switch (b.anchor) {
        case AdPosition::top: return {cx, 0, bw, bh};
        case AdPosition::bottom: return {cx, bottom, bw, bh};
        case AdPosition::topLeft: return {0, 0, bw, bh};
        case AdPosition::topRight: return {right, 0, bw, bh};
        case AdPosition::bottomLeft: return {0, bottom, bw, bh};
        case AdPosition::bottomRight: return {right, bottom, bw, bh};
        case AdPosition::center: return {cx, (float(h) - bh) / 2, bw, bh};
    }
    return {cx, 0, bw, bh};
}

// At least as big as the game's own biggest step button (Next, 1.6 world units at the camera's scale), so a small
// hand can manage the test ads; never under 48 dp.
Rect closeButton(int w, float dpi, float pixelsPerUnit) {
    float s = scaleOf(dpi);
    float size = std::max(48 * s, 1.6f * pixelsPerUnit);
    return {float(w) - size - 16 * s, 16 * s, size, size};
}

}  // namespace

// ---- the SDK ---------------------------------------------------------------------------------------------------

SimulatedAdsSdk::SimulatedAdsSdk(Engine& engine) : core_(std::make_shared<Core>()), engine_(&engine) {
    core_->online = [e = &engine] { return e->network().reachability() != Reachability::notReachable; };
    // A raw pointer is enough for the worker, because the destructor joins it before giving up
    // core_.
    if constexpr (kHelperThreads) core_->worker = std::thread([c = core_.get()] { c->run(); });
    engine.addOverlay(this);
}

// Ads may keep Core alive after this, so the link to the engine is cut here. The lock must end
// before join(), since the worker needs the mutex to see `stop`. The join waits for a running
// handler, so this must not be called from a handler on the worker.
SimulatedAdsSdk::~SimulatedAdsSdk() {
    {
        std::lock_guard lk(core_->m);
        core_->stop = true;
        core_->online = nullptr;
        core_->cv.notify_all();
    }
    if (core_->worker.joinable()) core_->worker.join();
    engine_->removeOverlay(this);
}

void SimulatedAdsSdk::setFill(bool fill) {
    std::lock_guard lk(core_->m);
    // Affects later loads only; those already requested have their outcome fixed.
    core_->fill = fill;
}

void SimulatedAdsSdk::setLatency(double seconds) {
    std::lock_guard lk(core_->m);
    core_->latency = std::max(0.0, seconds);
}

void SimulatedAdsSdk::setRequestConfiguration(const RequestConfiguration& c) {
    std::lock_guard lk(core_->m);
    core_->config = c;
}

void SimulatedAdsSdk::setMediationConsent(const std::string& key, bool value) {
    std::lock_guard lk(core_->m);
    core_->consent[key] = value;
}

std::optional<RequestConfiguration> SimulatedAdsSdk::requestConfiguration() const {
    std::lock_guard lk(core_->m);
    return core_->config;
}

std::optional<bool> SimulatedAdsSdk::mediationConsent(const std::string& key) const {
    std::lock_guard lk(core_->m);
    auto it = core_->consent.find(key);
    // Tells a key that was not set (nullopt) from one set to false.
    return it == core_->consent.end() ? std::nullopt : std::optional<bool>(it->second);
}

// Answers after the latency with one ready and one unready adapter, so callers meet both states.
// An empty handler is accepted.
void SimulatedAdsSdk::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::lock_guard lk(core_->m);
    core_->schedule(core_->latency, [cb = std::move(onComplete)] {
        InitializationStatus st;
        st.adapters[kReadyAdapter] = {AdapterState::ready, "Ready.", 12};
        st.adapters[kSleepyAdapter] = {AdapterState::notReady, "Timeout.", 30000};
        if (cb) cb(st);
    });
}

std::shared_ptr<BannerView> SimulatedAdsSdk::createBannerView(const std::string& unitId, AdSize size,
                                                              AdPosition anchor) {
    auto b = std::make_shared<SimBanner>();
    b->core = core_;
    b->unitId = unitId;
    b->size = size;
    b->anchor = anchor;
    std::lock_guard lk(core_->m);
    auto& list = core_->banners;
    // Drops entries of banners that no longer exist, so the list does not grow with each banner
    // replaced. The order of creation is kept: draw() paints later banners over earlier ones and
    // press() tries the latest first.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }), list.end());
    list.push_back(b);
    return b;
}

std::shared_ptr<InterstitialAd> SimulatedAdsSdk::createInterstitialAd(const std::string& unitId) {
    auto a = std::make_shared<SimInterstitial>();
    a->core = core_;
    a->unitId = unitId;
    return a;
}

std::shared_ptr<RewardedAd> SimulatedAdsSdk::createRewardedAd(const std::string& unitId) {
    auto a = std::make_shared<SimRewarded>();
    a->core = core_;
    a->unitId = unitId;
    return a;
}

// ---- the player ------------------------------------------------------------------------------------------------

bool SimulatedAdsSdk::closeFullScreen() {
    std::lock_guard lk(core_->m);
    if (!core_->screen) return false;
    // Copied before the slot is cleared, since the ad to notify is stored in it.
    Core::Screen s = *core_->screen;
    core_->screen.reset();
    // Closing a rewarded ad raises no event; closed before the countdown ends, it simply gives no
    // reward.
    if (!s.rewarded)
        core_->schedule(0, [w = s.interstitial] {
            auto self = w.lock();
            if (!self) return;
            {
                std::lock_guard lk2(self->core->m);
                if (self->destroyed) return;
            }
            self->OnAdClosed.raise({});
        });
    return true;
}

bool SimulatedAdsSdk::watchRewardToEnd() {
    {
        std::lock_guard lk(core_->m);
        if (!core_->screen || !core_->screen->rewarded) return false;
        // The grant must come before the close, as it reads the screen slot. The lock ends before
        // closeFullScreen(), which takes it itself.
        grantReward(*core_);
    }
    return closeFullScreen();
}

bool SimulatedAdsSdk::tapBanner() {
    std::lock_guard lk(core_->m);
    // Picks the oldest visible banner, whatever its position and even under a full-screen ad,
    // whereas press() goes by the point touched.
    for (auto& w : core_->banners)
        if (auto b = w.lock(); b && b->visibleLocked()) {
            b->raiseClosedLater();
            return true;
        }
    return false;
}

std::string SimulatedAdsSdk::fullScreen() const {
    std::lock_guard lk(core_->m);
    if (!core_->screen) return "none";
    return core_->screen->rewarded ? "rewarded" : "interstitial";
}

bool SimulatedAdsSdk::isVisible(const BannerView* view) const {
    std::lock_guard lk(core_->m);
    // The pointer is only compared, not followed, so a view that is gone or came from elsewhere
    // gives false.
    for (auto& w : core_->banners)
        if (auto b = w.lock(); b && static_cast<const BannerView*>(b.get()) == view) return b->visibleLocked();
    return false;
}

// ---- overlay ---------------------------------------------------------------------------------------------------

bool SimulatedAdsSdk::blocksGame() const {
    std::lock_guard lk(core_->m);
    return core_->screen.has_value();
}

void SimulatedAdsSdk::tick(double realSeconds) {
    {
        std::lock_guard lk(core_->m);
        if (core_->screen && core_->screen->rewarded && !core_->screen->granted) {
            core_->screen->left -= realSeconds;
            // The small tolerance absorbs rounding left by repeated subtraction, which could
            // otherwise cost an extra tick. The countdown runs before advance(), so the reward is
            // raised in the same tick that ends it.
            if (core_->screen->left <= 1e-9) grantReward(*core_);
        }
    }
    core_->advance(toFlicks(realSeconds));
}

Insets SimulatedAdsSdk::covers(int w, int h, float dpi) const {
    // A banner anchored to the top or the bottom takes that whole strip; one placed at a point or in the middle is
    // the scene's own business (none of the game's).
    Insets in;
    std::lock_guard lk(core_->m);
    for (auto& wb : core_->banners) {
        auto b = wb.lock();
        if (!b || !b->visibleLocked() || b->point) continue;
        std::pair<int, int> dp;
        Rect r = bannerRect(*b, w, h, dpi, dp);
        switch (b->anchor) {
            case AdPosition::top: case AdPosition::topLeft: case AdPosition::topRight:
                // Insets are in pixels, and the largest counts, not the sum: two top banners of
                // 100 and 180 pixels give 180.
                in.top = std::max(in.top, r.y + r.h);
                break;
            case AdPosition::bottom: case AdPosition::bottomLeft: case AdPosition::bottomRight:
                in.bottom = std::max(in.bottom, float(h) - r.y);
                break;
            case AdPosition::center: break;
        }
    }
    return in;
}

std::array<float, 4> SimulatedAdsSdk::closeButtonArea() const {
    const Camera& cam = engine_->camera();
    Rect r = closeButton(cam.screenWidth(), engine_->dpi(), cam.pixelsPerUnit());
    return {r.x, r.y, r.w, r.h};
}

// True means the touch is used up and false leaves it to the game. The close button works during a
// reward countdown too, without granting anything.
bool SimulatedAdsSdk::press(Vec2 p) {
    int w = engine_->camera().screenWidth(), h = engine_->camera().screenHeight();
    float dpi = engine_->dpi();
    {
        std::lock_guard lk(core_->m);
        if (core_->screen) {
            if (!closeButton(w, dpi, engine_->camera().pixelsPerUnit()).contains(p))
                return true;  // a full-screen ad takes every touch
        } else {
            for (auto it = core_->banners.rbegin(); it != core_->banners.rend(); ++it) {
                auto b = it->lock();
                if (!b || !b->visibleLocked()) continue;
                std::pair<int, int> dp;
                if (bannerRect(*b, w, h, dpi, dp).contains(p)) {
                    b->raiseClosedLater();
                    return true;
                }
            }
            return false;
        }
    }
    // Reached only for a hit on the close button, outside the block above because
    // closeFullScreen() locks the mutex again.
    closeFullScreen();
    return true;
}

void SimulatedAdsSdk::draw(Canvas& c) {
    struct Shown {
        Rect r;
        std::pair<int, int> dp;
    };
    // What is needed is copied under the lock and painted after it is released, so the mutex is
    // not held during canvas calls.
    std::vector<Shown> banners;
    std::optional<Core::Screen> screen;
    int w = c.width(), h = c.height();
    float dpi = c.dpi(), s = scaleOf(dpi);
    {
        std::lock_guard lk(core_->m);
        for (auto& wb : core_->banners)
            if (auto b = wb.lock(); b && b->visibleLocked()) {
                Shown sh{};
                sh.r = bannerRect(*b, w, h, dpi, sh.dp);
                banners.push_back(sh);
            }
        screen = core_->screen;
    }
    const Color ink{0.16f, 0.18f, 0.24f, 1}, paper{1.f, 0.97f, 0.78f, 1}, tag{0.95f, 0.55f, 0.1f, 1};
    for (auto& b : banners) {
        c.fillRect(b.r.x, b.r.y, b.r.w, b.r.h, paper);
        c.strokeRect(b.r.x, b.r.y, b.r.w, b.r.h, std::max(1.f, 2 * s), ink);
        c.fillRect(b.r.x, b.r.y, std::min(b.r.w, 26 * s), std::min(b.r.h, 14 * s), tag);
        c.text("Ad", b.r.x + std::min(b.r.w, 26 * s) / 2, b.r.y + std::min(b.r.h, 14 * s) / 2, 10 * s, ink);
        std::string label = "Test Ad " + std::to_string(b.dp.first) + " x " + std::to_string(b.dp.second);
        // The text is 40% of the banner's height, up to 22 dp: 20 for a height of 50 dp, 22 for
        // one of 90.
        c.text(label, b.r.x + b.r.w / 2, b.r.y + b.r.h / 2, std::min(b.r.h * 0.4f, 22 * s), ink);
    }
    if (!screen) return;
    c.fillRect(0, 0, float(w), float(h), Color{0.08f, 0.09f, 0.14f, 0.96f});
    float cw = std::min(float(w) * 0.7f, 560 * s), ch = std::min(float(h) * 0.6f, 320 * s);
    float cx = (float(w) - cw) / 2, cy = (float(h) - ch) / 2;
    c.fillRect(cx, cy, cw, ch, paper);
    c.strokeRect(cx, cy, cw, ch, 3 * s, tag);
    c.text("Test Ad", float(w) / 2, cy + ch * 0.3f, 40 * s, ink);
    c.text(screen->rewarded ? "Rewarded video" : "Interstitial", float(w) / 2, cy + ch * 0.55f, 26 * s, ink);
    if (screen->rewarded) {
        // Rounded up, so 4.2 s left reads 5 and the text does not show 0 while time remains.
        std::string line = screen->granted ? "Reward granted"
                                           : "Reward in " + std::to_string(int(std::ceil(std::max(0.0, screen->left)))) + " s";
        c.text(line, float(w) / 2, cy + ch * 0.78f, 22 * s, ink);
    }
    Rect x = closeButton(w, dpi, engine_->camera().pixelsPerUnit());
    c.fillCircle(x.x + x.w / 2, x.y + x.h / 2, x.w / 2, Color{1, 1, 1, 1});
    c.text("X", x.x + x.w / 2, x.y + x.h / 2, x.h * 0.55f, ink);
}

}  // namespace eng::ads
