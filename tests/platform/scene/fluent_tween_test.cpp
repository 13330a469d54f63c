// Fluent tweens: linear by default, loops with their delay once, endless ones until cancelled, moves in the world.
#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class FluentTweens : public Tweens {};


TEST_F(FluentTweens, FluentFadeIsLinearByDefaultAndCallsBackOnce) {
    Object& o = make("hey");
    o.addSprite().color.a = 0;
    int calls = 0;
    eng::fadeAlpha(&o, 1, 1.0).setOnComplete([&] { ++calls; });
    // The steps are sixtieths of a second: 30 of them are half of the one-second fade, so a linear
    // alpha stands at 0.5.
    step(30);
    EXPECT_FLOAT_EQ(o.sprite()->color.a, 0.5f);
    // Frame 59 is one short of the end; the single step after it both sets the final alpha and
    // makes the call.
    step(29);
    EXPECT_EQ(calls, 0);
    step();
    EXPECT_EQ(o.sprite()->color.a, 1);
    EXPECT_EQ(calls, 1);
    step(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(FluentTweens, FluentPingPongDelayComesOnce) {
    // The baby face: out to 1.1 and back, 0.5 s each way, after 1.2 s once.
    Object& o = make("BabyFace");
    o.setLocalScale({1, 1, 1});
    bool called = false;
    // The target's z is 0, not 1, so z travels the opposite way to x and shows that each axis is
    // eased from its own start.
    eng::scaleFluent(&o, {1.1f, 1.1f, 0}, 0.5)
        .setDelay(1.2)
        .setEase(Ease::easeOutBack)
        .setLoopPingPong(-1)
        .setOnComplete([&] { called = true; });
    // From 1 towards 1.1 the curve's overshoot gives 1 + 0.1 * 1.0876975 = 1.10877; z goes from 1
    // towards 0 and so reaches 1 - 1.0876975 = -0.0876975.
    const float halfWay = 1 + 0.1f * 1.0876975f;  // easeOutBack(0.5)
    // 72 frames are the 1.2 s delay, during which the scale must not move. Each 15 after that are
    // a quarter second, half of one leg.
    step(72);
    EXPECT_EQ(o.localScale(), (Vec3{1, 1, 1}));
    step(15);
    EXPECT_NEAR(o.localScale().x, halfWay, 1e-5f);
    EXPECT_NEAR(o.localScale().z, -0.0876975f, 1e-5f);
    step(15);
    EXPECT_FLOAT_EQ(o.localScale().x, 1.1f);
    step(15);
    EXPECT_NEAR(o.localScale().x, halfWay, 1e-5f);  // the way back retraces the curve
    step(15);
    EXPECT_FLOAT_EQ(o.localScale().x, 1);  // back, and straight out again: no second delay
    step(15);
    EXPECT_NEAR(o.localScale().x, halfWay, 1e-5f);
    step(600);
    // An endless loop has no completion, so the callback stays silent and the tween keeps counting
    // as running.
    EXPECT_FALSE(called);
    EXPECT_EQ(eng::runningTweenCount(engine), 1);
}

TEST_F(FluentTweens, FluentFiniteLoops) {
    struct Case {
        const char* what;
        std::function<void(eng::FluentTween&)> setup;
        int endFrame;
        float endX;
    };
    // One run is 0.5 s, or 30 frames. A ping-pong count is in round trips, so two take 2 * 2 * 30
    // = 120 frames and end at the starting x of 0; the delayed trip takes 30 frames of waiting and
    // 60 of moving.
    const Case cases[] = {
        {"once", [](eng::FluentTween&) {}, 30, 4},
        {"restart three times", [](eng::FluentTween& t) { t.setLoopCount(3).setLoopClamp(); }, 90, 4},
        {"count alone restarts", [](eng::FluentTween& t) { t.setLoopCount(2); }, 60, 4},
        {"two trips there and back", [](eng::FluentTween& t) { t.setLoopPingPong(2); }, 120, 0},
        {"delayed trip", [](eng::FluentTween& t) { t.setDelay(0.5).setLoopPingPong(1); }, 90, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object& o = make("DP");
        int calls = 0;
        std::uint64_t at = 0;
        auto t = eng::moveX(&o, 4, 0.5);
        // The options are set after the tween is made but before any frame runs, so they hold from
        // its first frame.
        c.setup(t);
        t.setOnComplete([&] {
            ++calls;
            at = engine.frameCount();
        });
        const std::uint64_t f0 = engine.frameCount();
        // Stopping one frame early and then stepping once pins the completion to an exact frame,
        // neither sooner nor later.
        step(c.endFrame - 1);
        EXPECT_EQ(calls, 0);
        step();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(at, f0 + std::uint64_t(c.endFrame));
        EXPECT_EQ(o.position().x, c.endX);
        step(100);
        EXPECT_EQ(calls, 1);
        engine.destroy(&o);
        step();
    }
}

TEST_F(FluentTweens, FluentEndlessRestartAndCancel) {
    Object& o = make("o", {1, 2, 0});
    eng::moveX(&o, 3, 1).setLoopClamp();
    // 90 frames are one full second from 1 to 3 and half of the next, which gives 1 + 2 * 0.5 = 2.
    step(90);
    EXPECT_FLOAT_EQ(o.position().x, 2);  // half way through the second run, from 1 again
    EXPECT_EQ(o.position().y, 2);
    EXPECT_EQ(eng::runningTweenCount(engine), 1);
    // Cancelling leaves the object where it stood: x neither jumps to the target nor returns to
    // the start.
    eng::cancelFluent(&o);
    step(30);
    EXPECT_FLOAT_EQ(o.position().x, 2);
    EXPECT_EQ(eng::runningTweenCount(engine), 0);
}

TEST_F(FluentTweens, FluentMoveXUsesTheWorld) {
    Object& parent = make("bar", {2, 0, 0});
    parent.setLocalScale({0.5f, 1, 1});
    Object& dp = engine.create("DP", &parent);
    dp.setLocalPosition({0, 3, 0});
    eng::moveX(&dp, 5.2f, 4.5).setEase(Ease::easeInOutBounce);
    step(270);
    EXPECT_FLOAT_EQ(dp.position().x, 5.2f);
    // The parent sits at x 2 with its x scale halved, so world 5.2 is local (5.2 - 2) / 0.5 = 6.4.
    // Writing the target straight into the local position would give 5.2 here.
    EXPECT_FLOAT_EQ(dp.localPosition().x, 6.4f);
    EXPECT_FLOAT_EQ(dp.position().y, 3);
}

TEST_F(FluentTweens, ClearDropsEverything) {
    Object& o = make("o");
    eng::moveTo(&o, {.x = 1}, linear(1));
    // One tween of each style, to show that both are counted together and dropped by the same
    // clear.
    eng::fadeAlpha(&o, 1, 1);
    EXPECT_EQ(eng::runningTweenCount(engine), 2);
    engine.tweens().clear();
    EXPECT_EQ(eng::runningTweenCount(engine), 0);
    step(60);
    // Still at the start after the full second the move would have taken, so clearing neither
    // finishes a tween nor lets it run on.
    EXPECT_EQ(o.position().x, 0);
}

}  // namespace
