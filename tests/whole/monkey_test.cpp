// Monkey: random fingers on the real game. Taps, drags, holds, the back key and the pause buttons, from every
// scene of the build list, on the fixed game clock. Nothing may crash, no sanitizer may speak, no error may be
// logged, and no scene counter may run past its last value.
//
// CI runs 200,000 frames on each of three fixed seeds. A longer run: tools/monkey.sh (DOLLCAKE_MONKEY_FRAMES and
// DOLLCAKE_MONKEY_SEED choose the length and the seed; a failure prints the seed and the last moves).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/session/session.h"
#include "scenes/SceneOne.h"
#include "scenes/SceneThree.h"
#include "state/GameManager.h"

namespace {

long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    return std::atoll(v);
}

constexpr double kFps = 60;
const char* const kPauseButtons[] = {"Paused_Menu", "P_Resume_X", "Home_Fun", "Back_Fun", "Restart_Fun",
                                     "Social_Buttons1", "Social_Buttons2", "Social_Buttons3"};

class Monkey {
public:
    Monkey(std::string startScene, std::uint32_t seed) : start_(std::move(startScene)), rng_(seed), seed_(seed) {}

    // Plays `frames` frames; returns an empty string, or what went wrong with the moves that led there.
    std::string run(long long frames) {
        budget_ = frames;
        boot();
        while (left() > 0 && problem_.empty()) act();
        engine_.reset();
        return problem_;
    }

    const std::set<std::string>& scenesSeen() const { return seen_; }
    int highestSceneOneCount() const { return maxCount1_; }
    int highestSceneThreeCount() const { return maxCount3_; }
    int lives() const { return lives_; }

private:
    long long left() const { return budget_ - done_; }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float uniformF(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

    void boot() {
        eng::EngineConfig cfg = game::engineConfig();
        cfg.quietLog = true;
        cfg.refreshRate = float(kFps);
        cfg.seed = seed_ + std::uint64_t(lives_);
        eng::Log::clear();
        engine_.reset();
        engine_ = std::make_unique<eng::Engine>(cfg);
        engine_->network().setOverride(eng::Reachability::localNetwork);
        game::install(*engine_);
        ads_ = game::adsControl(*engine_);
        ++lives_;
        // The game state as the path into this scene leaves it: Play and each Next set LevelValue to the build
        // position of the scene that follows; the choices are whatever the child picked before.
        auto& gm = state::GameManager::of(*engine_);
        int index = engine_->buildIndexOf(start_);
        gm.LevelValue = start_.rfind("Scene", 0) == 0 ? index : start_.rfind("Loading", 0) == 0 ? uniform(2, 8) : 0;
        gm.i_isObj = uniform(1, 5);
        gm.i_Doll = uniform(1, 6);
        gm.i_Skirt = uniform(1, 6);
        if (!engine_->loadSceneNow(start_)) problem_ = "the scene " + start_ + " did not open";
        blockedFrames_ = 0;
        unblockAfter_ = uniform(20, 300);
    }

    void note(std::string move) {
        std::ostringstream s;
        s << "frame " << done_ << " in " << engine_->currentSceneName() << ": " << move;
        recent_.push_back(s.str());
        if (recent_.size() > 25) recent_.pop_front();
    }

    void fail(const std::string& what) {
        if (!problem_.empty()) return;
        std::ostringstream s;
        s << "seed " << seed_ << ", start " << start_ << ", frame " << done_ << " (" << engine_->currentSceneName()
          << "): " << what << "\nlast moves:\n";
        for (auto& m : recent_) s << "  " << m << "\n";
        problem_ = s.str();
    }

    // One frame, as the window runs it: overlays tick, the game gets a frame unless a full-screen ad is up.
    void frame() {
        if (left() <= 0 || !problem_.empty()) return;
        eng::Engine& e = *engine_;
        e.tick(1.0 / kFps);
        if (e.gameBlocked()) {
            // The child looks at the ad a while, then closes it (or taps it and comes back).
            if (++blockedFrames_ >= unblockAfter_ && ads_) {
                note("closes the ad");
                if (uniform(0, 4) == 0 && ads_->tapBanner && ads_->tapBanner()) {
                } else if (ads_->reward && ads_->reward()) {
                } else if (ads_->close) {
                    ads_->close();
                }
                blockedFrames_ = 0;
                unblockAfter_ = uniform(20, 300);
            }
        }
        ++done_;
        check();
        if (e.quitRequested()) {
            note("the game quit; it is started again");
            boot();
        }
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    void check() {
        eng::Engine& e = *engine_;
        seen_.insert(e.currentSceneName());
        if (!e.lastLoadError() && e.currentSceneName().empty()) fail("no scene is open");
        if (!eng::Log::errors().empty()) fail("an error was logged: " + eng::Log::errors().front());
        if (auto* o = e.findAny("Scene_1"))
            if (auto* s = o->get<scenes::SceneOne>()) {
                maxCount1_ = std::max(maxCount1_, s->count);
                if (s->count > 12) fail("SceneOne count " + std::to_string(s->count) + " > 12");
                if (s->sorting_order > 13) fail("SceneOne sorting_order " + std::to_string(s->sorting_order) + " > 13");
            }
        if (auto* o = e.findAny("Scene_3"))
            if (auto* s = o->get<scenes::SceneThree>()) {
                maxCount3_ = std::max(maxCount3_, s->count);
                if (s->count > 8) fail("SceneThree count " + std::to_string(s->count) + " > 8");
            }
        if (state::GameManager::of(e).EatCount < 0) fail("EatCount below 0");
        // The debug log is for this check only; keep it from growing over a long run.
        if (eng::Log::lines().size() > 4096) eng::Log::clear();
    }

    // Where a finger might go: on something that can be touched (most of the time), or anywhere on the screen.
    eng::Vec2 somewhere() {
        eng::Engine& e = *engine_;
        if (uniform(0, 3) != 0) {
            std::vector<eng::Object*> touchable;
            for (auto* o : e.allObjects())
                if (o->collider() && o->activeInHierarchy()) touchable.push_back(o);
            if (!touchable.empty()) {
                auto* o = touchable[std::size_t(uniform(0, int(touchable.size()) - 1))];
                eng::Vec3 p = o->position();
                return {p.x + uniformF(-0.15f, 0.15f), p.y + uniformF(-0.15f, 0.15f)};
            }
        }
        return {uniformF(-6.6f, 6.6f), uniformF(-3.8f, 3.8f)};
    }

    eng::Vec2 somethingDraggable() {
        std::vector<eng::Object*> movable;
        for (auto* o : engine_->allObjects())
            if (o->collider() && o->activeInHierarchy() && (o->getByType("Drag") || o->getByType("Drag1")))
                movable.push_back(o);
        if (movable.empty()) return somewhere();
        eng::Vec3 p = movable[std::size_t(uniform(0, int(movable.size()) - 1))]->position();
        return {p.x, p.y};
    }

    void press(eng::Vec2 w) {
        auto& e = *engine_;
        eng::Vec2 screen = e.camera().worldToScreen({w.x, w.y, 0});
        // Overlays (the ad's close box, the banner) take presses first, as in the window.
        e.pointerDown(screen, uniform(0, 1) == 0, 0);
        down_ = true;
    }
    void moveTo(eng::Vec2 w) {
        if (down_) engine_->pointerMove(engine_->camera().worldToScreen({w.x, w.y, 0}), 0);
    }
    void release() {
        if (down_) engine_->pointerUp(0);
        down_ = false;
    }

    void act() {
        // Moods of a few hundred to a few thousand frames: a calm child keeps at the task (no back key, no pause
        // panel), so the making steps get far enough for their counters to reach the end.
        if (done_ >= moodUntil_) {
            calm_ = uniform(0, 1) == 0;
            moodUntil_ = done_ + uniform(600, 6000);
        }
        int kind = uniform(0, calm_ ? 64 : 99);
        if (calm_ && kind >= 55 && kind < 65) kind = 30;  // a calm child drags rather than holds
        if (calm_ && kind >= 60) kind = 90;
        if (kind < 30) {  // a tap
            eng::Vec2 p = somewhere();
            note("taps " + describe(p));
            press(p);
            frames(uniform(1, 4));
            release();
            frames(1);
        } else if (kind < 55) {  // a drag, slow or quick, of something that moves, onto the middle or anywhere
            eng::Vec2 from = uniform(0, 1) == 0 ? somethingDraggable() : somewhere();
            eng::Vec2 to = uniform(0, 1) == 0 ? eng::Vec2{uniformF(-2.5f, 2.5f), uniformF(-1.5f, 2.0f)} : somewhere();
            int steps = uniform(1, 90);
            note("drags " + describe(from) + " to " + describe(to) + " in " + std::to_string(steps) + " frames");
            press(from);
            frames(1);
            for (int i = 1; i <= steps; ++i) {
                float k = float(i) / float(steps);
                moveTo({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
                frame();
            }
            if (uniform(0, 2) == 0) frames(uniform(1, 240));  // and keeps it there
            release();
            frames(1);
        } else if (kind < 65) {  // a hold, with a little wobble
            eng::Vec2 p = somewhere();
            int n = uniform(10, 300);
            note("holds " + describe(p) + " for " + std::to_string(n) + " frames");
            press(p);
            for (int i = 0; i < n; ++i) {
                if (i % 10 == 0) moveTo({p.x + uniformF(-0.1f, 0.1f), p.y + uniformF(-0.1f, 0.1f)});
                frame();
            }
            release();
            frames(1);
        } else if (kind < 71) {  // the back key: a press, or held down
            int n = uniform(0, 2) == 0 ? uniform(2, 120) : 1;
            note("back key for " + std::to_string(n) + " frames");
            engine_->input().setBackKey(true);
            frames(n);
            engine_->input().setBackKey(false);
            frames(1);
        } else if (kind < 80) {  // one of the pause panel's buttons, when it is there
            const char* name = kPauseButtons[uniform(0, int(std::size(kPauseButtons)) - 1)];
            if (auto* o = engine_->find(name); o && o->collider()) {
                eng::Vec3 p = o->position();
                note(std::string("taps ") + name);
                press({p.x, p.y});
                frames(1);
                release();
            }
            frames(uniform(1, 30));
        } else if (kind < 83) {  // two quick taps on the same spot
            eng::Vec2 p = somewhere();
            note("taps twice " + describe(p));
            for (int i = 0; i < 2; ++i) {
                press(p);
                frames(1);
                release();
                frames(1);
            }
        } else {  // looks on
            int n = uniform(1, 240);
            note("waits " + std::to_string(n) + " frames");
            frames(n);
        }
    }

    std::string describe(eng::Vec2 p) const {
        std::ostringstream s;
        s << "(" << eng::formatNumber(p.x) << ", " << eng::formatNumber(p.y) << ")";
        if (auto* o = engine_->pick(p)) s << " " << o->name();
        return s.str();
    }

    std::string start_;
    std::mt19937 rng_;
    std::uint32_t seed_;
    std::unique_ptr<eng::Engine> engine_;
    eng::AdsControl* ads_ = nullptr;
    long long budget_ = 0, done_ = 0;
    bool down_ = false;
    int blockedFrames_ = 0, unblockAfter_ = 0, lives_ = 0;
    long long moodUntil_ = 0;
    bool calm_ = false;
    int maxCount1_ = 0, maxCount3_ = 0;
    std::set<std::string> seen_;
    std::deque<std::string> recent_;
    std::string problem_;
};

}  // namespace

// Every scene of the build list is a starting point with its own seed; the frames are shared out among them.
class wholeMonkey : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(wholeMonkey, RandomFingersFromEveryScene) {
    const long long total = envNumber("DOLLCAKE_MONKEY_FRAMES", 200000);
    const auto baseSeed = std::uint32_t(envNumber("DOLLCAKE_MONKEY_SEED", 0)) + GetParam();
    std::vector<std::string> scenes;
    {
        eng::Engine probe(game::engineConfig());
        scenes = probe.buildList();
    }
    ASSERT_FALSE(scenes.empty());
    std::set<std::string> seen;
    int highest1 = 0, highest3 = 0;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        Monkey m(scenes[i], baseSeed + std::uint32_t(i));
        std::string problem = m.run(total / (long long)scenes.size());
        EXPECT_EQ(problem, "") << "from " << scenes[i];
        seen.insert(m.scenesSeen().begin(), m.scenesSeen().end());
        highest1 = std::max(highest1, m.highestSceneOneCount());
        highest3 = std::max(highest3, m.highestSceneThreeCount());
    }
    std::printf("seed %u, %lld frames: %zu of %zu scenes reached; highest SceneOne count %d, SceneThree count %d\n",
                baseSeed, total, seen.size(), scenes.size(), highest1, highest3);
    // The fingers must get somewhere, or the run checks nothing: out of a scene through Play or Next.
    EXPECT_TRUE(seen.count("LoadingScreen")) << "the monkey never left a scene through Next or Play";
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, wholeMonkey, ::testing::Values(20241u, 5150u, 777u));
