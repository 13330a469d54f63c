// Resting: two minutes of the game's frames without a press stop its frames and fade its sound; what holds it
// awake, what does not count, and the first press or back key waking it and reaching the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/tween.h"
#include "support/engine_fixture.h"

using testsupport::TestEngine;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kRestFrames = 120 * 60;

// Notes the frames it is pressed in, and whether the back key was down in each frame it ran.
class Watcher : public eng::Behaviour {
    DC_BEHAVIOUR(Watcher)
public:
    std::vector<std::uint64_t> presses;
    std::vector<std::uint64_t> backFrames;
    void onPress() override { presses.push_back(engine().frameCount()); }
    void update() override {
        if (engine().input().backKeyHeld()) backFrames.push_back(engine().frameCount());
    }
};
DC_REGISTER_BEHAVIOUR(Watcher);

// An overlay that can take presses and notes the order things reach it in.
struct Ad : eng::Overlay {
    bool block = false, take = false;
    double seconds = 0;
    std::vector<std::string>* order = nullptr;
    bool blocksGame() const override { return block; }
    bool press(eng::Vec2) override {
        if (order) order->push_back("overlay");
        return take;
    }
    void tick(double s) override { seconds += s; }
};

// What the engine asks of the sound.
struct Sound : eng::AudioBackend {
    std::vector<std::string> asked;
    void play(const void*, const std::string&, bool, float) override {}
    void stop(const void*) override {}
    void oneShot(const std::string&, float) override {}
    void setPaused(bool p) override { asked.push_back(p ? "pause" : "resume"); }
    void fadeOut(double s) override { asked.push_back("fade " + std::to_string(s)); }
};

void ticks(TestEngine& t, int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) t->tick(dt);
}

}  // namespace

TEST(Resting, BeginsAtTwoMinutesUntouchedAtEveryRateAndSaysSoOnce) {
    for (double fps : {60.0, 30.0, 144.0}) {
        SCOPED_TRACE(fps);
        TestEngine t({}, fps);
        Sound sound;
        t->setAudioBackend(&sound);
        sound.asked.clear();
        const int atRest = int(120 * fps);
        ticks(t, int(119.9 * fps), 1 / fps);
        EXPECT_FALSE(t->resting()) << "119.9 s";
        ticks(t, atRest - int(119.9 * fps) - 1, 1 / fps);
        EXPECT_FALSE(t->resting()) << "a frame short of 120 s";
        EXPECT_TRUE(sound.asked.empty());
        t->tick(1 / fps);
        EXPECT_TRUE(t->resting()) << "120 s";
        EXPECT_EQ(t->frameCount(), std::uint64_t(atRest)) << "the frame that reached two minutes ran";
        EXPECT_TRUE(t->audioHeld());
        ticks(t, 600, 1 / fps);
        EXPECT_EQ(testsupport::loggedCount("resting"), 1);
        EXPECT_EQ(sound.asked, (std::vector<std::string>{"fade " + std::to_string(eng::Engine::kRestFadeSeconds)}))
            << "the sound dies away rather than stops";
        EXPECT_EQ(eng::Engine::kRestFadeSeconds, 1.0);
        t->setAudioBackend(nullptr);
    }
}

// Somebody holding a finger, the mouse or the back key down is playing, whoever took the press; two minutes
// count from the lift.
TEST(Resting, AnythingHeldDownKeepsItAwakeAndTheCountStartsAtTheLift) {
    struct Case {
        const char* what;
        bool touch;
        int finger;  // -1: the mouse; -2: the back key
        bool overlayTakes;
    };
    const Case cases[] = {
        {"a finger", true, 3, false},
        {"the mouse", false, -1, false},
        {"a finger an overlay took", true, 0, true},
        {"the back key", false, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        Ad ad;
        ad.take = c.overlayTakes;
        t->addOverlay(&ad);
        ticks(t, 60 * 60);
        const eng::Vec2 centre = t->camera().worldToScreen({0, 0, 0});
        if (c.finger == -2) t->input().setBackKey(true);
        else t->pointerDown(centre, c.touch, c.finger);
        ticks(t, 3 * kRestFrames);
        EXPECT_FALSE(t->resting()) << "held for six minutes";
        if (c.finger == -2) t->input().setBackKey(false);
        else t->pointerUp(c.finger);
        ticks(t, kRestFrames - 1);
        EXPECT_FALSE(t->resting());
        t->tick(kFrame);
        EXPECT_TRUE(t->resting()) << "two minutes after the lift";
        t->removeOverlay(&ad);
    }
}

// The game's own frames are what count: under a full-screen ad (its own timers run) no minute passes.
TEST(Resting, TimeWithoutGameFramesDoesNotCount) {
    TestEngine t;
    Ad ad;
    t->addOverlay(&ad);
    ticks(t, 100 * 60);
    ad.block = true;
    ticks(t, 200 * 60);
    EXPECT_FALSE(t->resting()) << "no rest while a full-screen ad is up";
    ad.block = false;
    ticks(t, 20 * 60 - 1);
    EXPECT_FALSE(t->resting());
    t->tick(kFrame);
    EXPECT_TRUE(t->resting()) << "100 s before the ad and 20 s after it";
    t->removeOverlay(&ad);
}

// Resting, nothing runs: the clocks stand still, an endless wobble stops where it is, overlays and frame hooks
// wait; a mouse passing over changes nothing.
TEST(Resting, TheClockStandsStillAndNothingRuns) {
    TestEngine t;
    Ad ad;
    t->addOverlay(&ad);
    int hooks = 0;
    int hook = t->addFrameHook([&] { ++hooks; });
    auto& wobbly = t->create("Wobbly");
    eng::shakeRotation(&wobbly, {0, 0, 15}, {.time = 0.7, .ease = eng::Ease::easeInExpo, .loop = eng::Loop::pingPong});
    ticks(t, kRestFrames);
    ASSERT_TRUE(t->resting());
    const double time = t->time(), real = t->realTime(), adSeconds = ad.seconds;
    const std::uint64_t frames = t->frameCount();
    const float angle = wobbly.rotation();
    const int hooksThen = hooks;
    for (int i = 0; i < 600; ++i) {
        t->pointerMove({float(i), float(i)}, -1);
        t->tick(kFrame);
        ASSERT_EQ(wobbly.rotation(), angle) << "tick " << i;
    }
    EXPECT_EQ(t->time(), time);
    EXPECT_EQ(t->realTime(), real);
    EXPECT_EQ(t->frameCount(), frames);
    EXPECT_EQ(ad.seconds, adSeconds);
    EXPECT_EQ(hooks, hooksThen);
    EXPECT_TRUE(t->resting());
    t->removeFrameHook(hook);
    t->removeOverlay(&ad);
}

// The first press wakes it at once and is that press: the overlays see it first, the game in the next frame, as
// on an awake game; the back key wakes it on the next frame and the game sees it held there. The sound comes back.
TEST(Resting, TheFirstPressOrBackKeyWakesItAndReachesTheGame) {
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "the back key" : "a press");
        TestEngine t;
        Sound sound;
        t->setAudioBackend(&sound);
        std::vector<std::string> order;
        Ad ad;
        ad.order = &order;
        t->addOverlay(&ad);
        auto& box = t->create("Box");
        box.addCollider().size = {4, 4};
        auto& w = box.add<Watcher>();
        ticks(t, kRestFrames + 30);
        ASSERT_TRUE(t->resting());
        const std::uint64_t frames = t->frameCount();
        const double time = t->time();
        if (back) {
            t->input().setBackKey(true);
        } else {
            t->pointerDown(t->camera().worldToScreen({0, 0, 0}), true, 0);
            EXPECT_FALSE(t->resting()) << "awake at the press, before any frame";
            EXPECT_EQ(order, std::vector<std::string>{"overlay"});
        }
        EXPECT_TRUE(testsupport::logged("awake") != back);
        t->tick(kFrame);
        EXPECT_FALSE(t->resting());
        EXPECT_TRUE(testsupport::logged("awake"));
        EXPECT_EQ(t->frameCount(), frames + 1) << "the waking frame runs";
        EXPECT_NEAR(t->time(), time + kFrame, 1e-9) << "the clock goes on from where it stood";
        if (back) {
            EXPECT_EQ(w.backFrames, std::vector<std::uint64_t>{frames + 1});
            t->input().setBackKey(false);
        } else {
            EXPECT_EQ(w.presses, std::vector<std::uint64_t>{frames + 1}) << "the press reached the game in that frame";
            t->pointerUp(0);
        }
        EXPECT_EQ(sound.asked.back(), "resume");
        EXPECT_FALSE(t->audioHeld());
        ticks(t, kRestFrames);
        EXPECT_TRUE(t->resting()) << "and rests again two minutes later";
        t->removeOverlay(&ad);
        t->setAudioBackend(nullptr);
    }
}
