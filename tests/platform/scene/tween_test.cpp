// Tweens: exact ends, replacement by kind, loops, rotations, shakes and completion messages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/object.h"
#include "platform/scene/tween.h"
#include "support/engine_fixture.h"
#include "tween_fixture.h"

namespace {

// ---- timing ---------------------------------------------------------------------------------------------------

TEST_F(Tweens, EndsOnItsExactFrameOnItsDestinationThenSendsOnce) {
    struct Case {
        double time, delay;
        int endFrame;
    };
    const Case cases[] = {{1.0, 0, 60}, {0.5, 0.25, 45}, {0.2, 0, 12}, {2.5, 1.0, 210}};
    for (const auto& c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time) + " delay " + std::to_string(c.delay));
        Object& o = make("bottle", {1, 2, 3});
        auto& l = o.add<Listener>();
        TweenOptions opt;
        opt.time = c.time;
        opt.delay = c.delay;
        opt.ease = Ease::easeInOutBounce;
        opt.onComplete = "Done";
        eng::moveTo(&o, {.x = -2.35f, .y = 0.64f}, opt);
        const std::uint64_t f0 = engine.frameCount();
        step(c.endFrame - 1);
        EXPECT_TRUE(l.done.empty());
        EXPECT_TRUE(eng::hasTween(&o, TweenKind::move));
        EXPECT_NE(o.position().x, -2.35f);
        step();
        EXPECT_EQ(o.position(), (Vec3{-2.35f, 0.64f, 3}));
        ASSERT_EQ(l.done.size(), 1u);
        EXPECT_EQ(l.done[0], f0 + std::uint64_t(c.endFrame));
        EXPECT_FALSE(eng::hasTween(&o, TweenKind::move));
        step(30);
        EXPECT_EQ(l.done.size(), 1u);
        engine.destroy(&o);
        step();
    }
}

TEST_F(Tweens, RequestFromAnUpdateIsEvaluatedInItsOwnFrame) {
    Object& o = make("o");
    auto& l = o.add<Listener>();
    auto& r = o.add<Requester>();
    std::uint64_t requestedAt = 0;
    r.action = [&] {
        requestedAt = engine.frameCount();
        TweenOptions opt = linear(1.0);
        opt.onComplete = "Done";
        eng::moveTo(&o, {.x = 6}, opt);
    };
    step();
    ASSERT_NE(requestedAt, 0u);
    EXPECT_EQ(o.position().x, 0);  // elapsed 0 in the frame of the request
    step(30);
    EXPECT_FLOAT_EQ(o.position().x, 3);
    step(29);
    EXPECT_TRUE(l.done.empty());
    step();
    ASSERT_EQ(l.done.size(), 1u);
    EXPECT_EQ(l.done[0], requestedAt + 60);
}

TEST_F(Tweens, StartValuesAreReadWhenTheDelayIsOver) {
    Object& o = make("o", {0, 0, 0});
    eng::scaleTo(&o, {.x = 3}, [] { auto t = linear(1.0); t.delay = 0.5; return t; }());
    step(10);
    o.setLocalScale({2, 1, 1});  // changed during the delay: the tween starts from here
    step(20);                    // frame 30: starts, elapsed 0
    EXPECT_EQ(o.localScale().x, 2);
    step(30);
    EXPECT_FLOAT_EQ(o.localScale().x, 2.5f);
    step(30);
    EXPECT_EQ(o.localScale(), (Vec3{3, 1, 1}));
}

// ---- replace or drop ------------------------------------------------------------------------------------------

TEST_F(Tweens, SameKindReplacesUnlessEveryValueIsEqual) {
    struct Case {
        const char* what;
        std::function<void(Axes&, TweenOptions&, Object& self, Object& other)> change;
        bool dropped;
    };
    const Case cases[] = {
        {"identical", [](Axes&, TweenOptions&, Object&, Object&) {}, true},
        {"same target named", [](Axes&, TweenOptions& t, Object& self, Object&) { t.onCompleteTarget = &self; }, true},
        {"destination", [](Axes& a, TweenOptions&, Object&, Object&) { a.x = 10.5f; }, false},
        {"one more axis", [](Axes& a, TweenOptions&, Object&, Object&) { a.y = 0; }, false},
        {"time", [](Axes&, TweenOptions& t, Object&, Object&) { t.time = 2; }, false},
        {"delay", [](Axes&, TweenOptions& t, Object&, Object&) { t.delay = 0.1; }, false},
        {"ease", [](Axes&, TweenOptions& t, Object&, Object&) { t.ease = Ease::easeInQuad; }, false},
        {"loop", [](Axes&, TweenOptions& t, Object&, Object&) { t.loop = Loop::pingPong; }, false},
        {"local", [](Axes&, TweenOptions& t, Object&, Object&) { t.local = true; }, false},
        {"speed", [](Axes&, TweenOptions& t, Object&, Object&) { t.speed = 5; }, false},
        {"message", [](Axes&, TweenOptions& t, Object&, Object&) { t.onComplete = "Other"; }, false},
        {"target", [](Axes&, TweenOptions& t, Object&, Object& other) { t.onCompleteTarget = &other; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object& o = make("o");
        Object& other = make("other");
        auto& l = o.add<Listener>();
        auto& lo = other.add<Listener>();
        Axes to{.x = 10};
        TweenOptions opt = linear(1.0);
        opt.onComplete = "Done";
        eng::moveTo(&o, to, opt);
        step(30);
        ASSERT_FLOAT_EQ(o.position().x, 5);
        c.change(to, opt, o, other);
        eng::moveTo(&o, to, opt);
        step(30);
        EXPECT_EQ(eng::runningTweenCount(engine), c.dropped ? 0 : 1);
        if (c.dropped) {
            EXPECT_EQ(o.position().x, 10);
            EXPECT_EQ(l.done.size(), 1u);
            EXPECT_FALSE(eng::hasTween(&o, TweenKind::move));
        } else {
            // Restarted from x 5 at frame 30: not through at frame 60, and the first one never completes.
            EXPECT_TRUE(eng::hasTween(&o, TweenKind::move));
            EXPECT_TRUE(l.done.empty());
            EXPECT_TRUE(l.other.empty());
            EXPECT_TRUE(lo.done.empty());
        }
        engine.destroy(&o);
        engine.destroy(&other);
        step();
    }
}

TEST_F(Tweens, RepeatedRequestDuringTheDelayKeepsTheFirst) {
    // A request made every frame while it runs (or waits) is the same request: it must not keep restarting.
    Object& o = make("Replay_Btn", {0, 0, 0});
    auto& l = o.add<Listener>();
    TweenOptions opt;
    opt.delay = 0.5;
    opt.ease = Ease::easeInBack;
    opt.onComplete = "Done";
    for (int i = 0; i < 90; ++i) {
        eng::moveTo(&o, {.x = 3.18f, .y = 0.9452f}, opt);
        step();
    }
    EXPECT_EQ(o.position(), (Vec3{3.18f, 0.9452f, 0}));
    ASSERT_FALSE(l.done.empty());
    EXPECT_EQ(l.done[0], 90u);
}

TEST_F(Tweens, ARequestReplacesOnlyWhenItStartsToMove) {
    // Requests of one kind, each waiting 0.5 s: the running tween goes on through a newer one's delay, and of
    // several the one that starts last decides.
    Object& o = make("card");
    TweenOptions wait = linear(0.5);
    wait.delay = 0.5;
    eng::scaleTo(&o, {.x = 0.8f}, linear(0.5));
    step(30);
    ASSERT_FLOAT_EQ(o.localScale().x, 0.8f);
    eng::scaleTo(&o, {.x = 0}, wait);   // "resume"
    step(5);
    eng::scaleTo(&o, {.x = 0.8f}, wait);  // "pause", 5 frames later
    step(25);
    EXPECT_FLOAT_EQ(o.localScale().x, 0.8f) << "nothing moves before the first delay is over";
    step(3);
    EXPECT_NEAR(o.localScale().x, 0.8f - 0.8f * 3 / 30, 1e-5) << "the first request runs through the second's delay";
    step(2);
    const float at = o.localScale().x;  // where the second takes over
    EXPECT_NEAR(at, 0.8f - 0.8f * 4 / 30, 1e-5) << "replaced before its step of the frame the second starts";
    step(15);
    EXPECT_NEAR(o.localScale().x, at + (0.8f - at) / 2, 1e-5) << "the second moves from where the first stood";
    step(15);
    EXPECT_FLOAT_EQ(o.localScale().x, 0.8f);
    EXPECT_EQ(eng::runningTweenCount(engine), 0);

    // One still waiting when the other starts: the later start decides, whatever the order of asking.
    TweenOptions longer = linear(0.5);
    longer.delay = 1;
    eng::scaleTo(&o, {.x = 2}, longer);
    eng::scaleTo(&o, {.x = 4}, linear(0.5));
    step(30);
    EXPECT_FLOAT_EQ(o.localScale().x, 4);
    step(60);
    EXPECT_FLOAT_EQ(o.localScale().x, 2);
}

TEST_F(Tweens, KindsRunSideBySide) {
    Object& o = make("o");
    eng::moveTo(&o, {.x = 4}, linear(1));
    eng::scaleTo(&o, {.x = 2, .y = 2}, linear(1));
    eng::rotateTo(&o, 90, linear(1));
    EXPECT_EQ(eng::runningTweenCount(engine), 3);
    step(30);
    EXPECT_FLOAT_EQ(o.position().x, 2);
    EXPECT_FLOAT_EQ(o.localScale().y, 1.5f);
    EXPECT_FLOAT_EQ(o.rotation(), 45);
}

// ---- loop modes -----------------------------------------------------------------------------------------------

TEST_F(Tweens, LoopModes) {
    struct Case {
        Loop loop;
        std::vector<std::pair<int, float>> xAtFrame;  // frames counted from the request
        bool completes;
    };
    const Case cases[] = {
        {Loop::none, {{30, 5}, {60, 10}, {90, 10}, {200, 10}}, true},
        {Loop::loop, {{30, 5}, {59, 10 * 59 / 60.0f}, {60, 0}, {90, 5}, {150, 5}}, false},
        {Loop::pingPong, {{30, 5}, {60, 10}, {75, 7.5f}, {90, 5}, {120, 0}, {150, 5}, {180, 10}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.loop));
        Object& o = make("o", {0, 1, 0});
        auto& l = o.add<Listener>();
        TweenOptions opt = linear(1.0, c.loop);
        opt.onComplete = "Done";
        eng::moveTo(&o, {.x = 10}, opt);
        int at = 0;
        for (auto [frame, x] : c.xAtFrame) {
            step(frame - at);
            at = frame;
            EXPECT_NEAR(o.position().x, x, 1e-4f) << "frame " << frame;
            EXPECT_EQ(o.position().y, 1);
        }
        EXPECT_EQ(l.done.size(), c.completes ? 1u : 0u);
        EXPECT_EQ(eng::hasTween(&o, TweenKind::move), !c.completes);
        engine.destroy(&o);
        step();
    }
}

TEST_F(Tweens, LoopRestartsFromTheValueItFirstStartedAt) {
    // A shaker: every cycle starts again from where the loop began, not from where the object happens to be.
    Object& o = make("salt", {-1, 1, 0});
    eng::moveTo(&o, {.x = -0.742f, .y = 1.41f}, {.time = 0.5, .ease = Ease::easeInOutBounce, .loop = Loop::loop});
    step(15);
    o.setPosition({5, 5, 0});
    step(15);
    EXPECT_EQ(o.position(), (Vec3{-1, 1, 0}));
}

// ---- move, scale, rotation ------------------------------------------------------------------------------------

TEST_F(Tweens, WorldAndLocalMovesUnderAScaledParent) {
    Object& parent = make("parent", {10, 0, 0});
    parent.setLocalScale({2, 2, 1});
    Object& world = engine.create("world", &parent);
    world.setLocalPosition({1, 1, 0.5f});
    Object& local = engine.create("local", &parent);
    local.setLocalPosition({1, 1, 0.5f});

    eng::moveTo(&world, {.x = 20}, linear(1));
    TweenOptions lo = linear(1);
    lo.local = true;
    eng::moveTo(&local, {.x = 3}, lo);
    step(60);
    EXPECT_FLOAT_EQ(world.position().x, 20);
    EXPECT_FLOAT_EQ(world.localPosition().x, 5);
    EXPECT_FLOAT_EQ(local.localPosition().x, 3);
    EXPECT_FLOAT_EQ(local.position().x, 16);
    for (Object* o : {&world, &local}) {  // unnamed axes untouched
        EXPECT_FLOAT_EQ(o->localPosition().y, 1);
        EXPECT_FLOAT_EQ(o->localPosition().z, 0.5f);
    }
}

TEST_F(Tweens, UnnamedAxesStayFreeForOthers) {
    Object& o = make("o", {0, 0, 5});
    eng::moveTo(&o, {.x = 4}, linear(1));
    step(30);
    o.setLocalPosition({o.localPosition().x, 7, 5});  // someone else moves y meanwhile
    step(30);
    EXPECT_EQ(o.localPosition(), (Vec3{4, 7, 5}));

    o.setLocalScale({0.5f, 0.5f, 1});
    eng::scaleTo(&o, {.x = 0.6f, .y = 0.6f}, linear(0.5, Loop::pingPong));
    step(30);
    EXPECT_FLOAT_EQ(o.localScale().x, 0.6f);
    EXPECT_EQ(o.localScale().z, 1);
}

TEST_F(Tweens, RotateToTakesTheShortWay) {
    struct Case {
        float from, to, half;
    };
    const Case cases[] = {{0, -90, -45}, {350, 10, 360}, {10, 350, 0}, {180, 0, 270}, {-30, 0, -15}, {720, 90, 765}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Object& o = make("o");
        o.setRotation(c.from);
        eng::rotateTo(&o, c.to, linear(1));
        step(30);
        EXPECT_NEAR(o.rotation(), c.half, 1e-3f);
        step(30);
        EXPECT_EQ(o.rotation(), c.to);  // lands on the angle asked for
        engine.destroy(&o);
        step();
    }
}

TEST_F(Tweens, RotateByTurnsAndSpeed) {
    Object& o = make("handle");
    o.setRotation(10);
    TweenOptions spin = linear(1);  // the time is ignored when a speed is given
    spin.speed = 90;
    spin.onComplete = "Done";
    auto& l = o.add<Listener>();
    eng::rotateBy(&o, -1, spin);  // one turn clockwise: 4 s
    step(120);
    EXPECT_FLOAT_EQ(o.rotation(), 10 - 180);
    EXPECT_TRUE(l.done.empty());
    step(120);
    EXPECT_FLOAT_EQ(o.rotation(), 10 - 360);
    EXPECT_EQ(l.done.size(), 1u);

    // Without a speed the time counts; whole turns add up.
    eng::rotateBy(&o, 2, linear(1));
    step(60);
    EXPECT_FLOAT_EQ(o.rotation(), -350 + 720);

    // The oven knob: 360 turns at 50 degrees a second turns steadily until stopped, and stays there.
    o.setRotation(0);
    TweenOptions knob = linear(1);
    knob.speed = 50;
    eng::rotateBy(&o, -360, knob);
    step(60 * 7);
    EXPECT_NEAR(o.rotation(), -350, 1e-3f);
    eng::stopTweens(&o, TweenKind::rotateBy);
    step(30);
    EXPECT_NEAR(o.rotation(), -350, 1e-3f);
    EXPECT_FALSE(eng::hasTween(&o, TweenKind::rotateBy));
}

// ---- shake ----------------------------------------------------------------------------------------------------

TEST_F(Tweens, PingPongShakeWobblesSmoothlyAndStopRestores) {
    Object& a = make("a");
    Object& b = make("b");
    a.setRotation(12);
    b.setRotation(12);
    TweenOptions wobble{.time = 0.7, .ease = Ease::easeInExpo, .loop = Loop::pingPong};
    eng::shakeRotation(&a, {0, 0, 15}, wobble);
    step(7);
    eng::shakeRotation(&b, {0, 0, 15}, wobble);
    float prev = a.rotation(), maxDev = 0, maxStep = 0;
    std::vector<float> seenA;
    for (int i = 0; i < 200; ++i) {  // over several there-and-back turns
        step();
        float r = a.rotation();
        seenA.push_back(r);
        maxDev = std::max(maxDev, std::abs(r - 12));
        maxStep = std::max(maxStep, std::abs(r - prev));
        prev = r;
    }
    EXPECT_GT(maxDev, 10.0f);         // it visibly wobbles
    EXPECT_LE(maxDev, 15.0f + 1e-3f);  // but never past its amount
    EXPECT_LT(maxStep, 8.0f);          // smooth: no jumps, also where the cycles turn
    // The same shake started 7 frames later follows the same path: nothing random.
    EXPECT_FLOAT_EQ(b.rotation(), seenA[200 - 1 - 7]);

    eng::stopTweens(&a, TweenKind::shake);
    EXPECT_EQ(a.rotation(), 12);
    step(5);
    EXPECT_EQ(a.rotation(), 12);
    eng::stopAllTweens(&b);
    EXPECT_EQ(b.rotation(), 12);
    EXPECT_EQ(eng::runningTweenCount(engine), 0);
}

TEST_F(Tweens, ShakeEndsOnItsRestAngleAndANewShakeKeepsIt) {
    Object& o = make("o");
    o.setRotation(-5);
    auto& l = o.add<Listener>();
    TweenOptions once{.time = 0.7, .ease = Ease::linear, .onComplete = "Done"};
    eng::shakeRotation(&o, {0, 0, 8}, once);
    step(20);
    EXPECT_NE(o.rotation(), -5);
    step(22);
    EXPECT_EQ(o.rotation(), -5);
    EXPECT_EQ(l.done.size(), 1u);

    // Released and wobbling again: a different shake replaces the running one about the same rest angle.
    TweenOptions wobble{.time = 0.7, .ease = Ease::easeInExpo, .loop = Loop::pingPong};
    eng::shakeRotation(&o, {0, 0, 3}, wobble);
    step(10);
    eng::shakeRotation(&o, {0, 0, 8}, wobble);
    step(200);
    eng::stopTweens(&o, TweenKind::shake);
    EXPECT_EQ(o.rotation(), -5);
}

// ---- lifetime and messages ------------------------------------------------------------------------------------

TEST_F(Tweens, DestroyedObjectEndsQuietly) {
    Object& target = make("Scene_1");
    auto& l = target.add<Listener>();
    Object& o = make("bottle");
    TweenOptions opt = linear(1);
    opt.onComplete = "Done";
    opt.onCompleteTarget = &target;
    eng::moveTo(&o, {.x = 3}, opt);
    eng::shakeRotation(&o, {0, 0, 5}, {.time = 0.7, .loop = Loop::pingPong});
    bool called = false;
    eng::fadeAlpha(&o, 0, 1).setOnComplete([&] { called = true; });
    step(30);
    engine.destroy(&o);
    step(60);
    EXPECT_TRUE(l.done.empty());
    EXPECT_FALSE(called);
    EXPECT_EQ(eng::runningTweenCount(engine), 0);
    // A new object may reuse the slot: the old tweens must not come back to it.
    Object& n = make("new", {1, 1, 0});
    step(60);
    EXPECT_EQ(n.position(), (Vec3{1, 1, 0}));
    EXPECT_TRUE(l.done.empty());

    // Destroyed in the very frame it would end (the object still exists until the end of that frame).
    Object& late = make("late");
    TweenOptions half = linear(0.5);
    half.onComplete = "Done";
    half.onCompleteTarget = &target;
    eng::moveTo(&late, {.x = 3}, half);
    step(29);
    engine.destroy(&late);
    step();
    EXPECT_TRUE(l.done.empty());
}

TEST_F(Tweens, CompletionGoesToTheTargetOrElseToTheObject) {
    Object& controller = make("Scene_1");
    auto& lc = controller.add<Listener>();
    Object& o = make("milk_Bottle");
    auto& lo = o.add<Listener>();
    TweenOptions tilt{.time = 0.2, .ease = Ease::easeOutBack, .onComplete = "Done", .onCompleteTarget = &controller};
    eng::rotateTo(&o, -90, tilt);
    eng::moveTo(&o, {.y = 1}, {.time = 0.1, .onComplete = "Other"});
    step(12);
    EXPECT_EQ(lc.done.size(), 1u);
    EXPECT_TRUE(lo.done.empty());
    EXPECT_EQ(lo.other.size(), 1u);
    EXPECT_EQ(o.rotation(), -90);

    // A gone target: the tween still ends on its destination, and nobody is told.
    Object& gone = make("gone");
    gone.add<Listener>();
    eng::moveTo(&o, {.x = 2}, {.time = 0.5, .onComplete = "Done", .onCompleteTarget = &gone});
    engine.destroy(&gone);
    step(30);  // the target is freed at the end of the first frame; the message must not reach freed memory
    EXPECT_EQ(o.position().x, 2);
    EXPECT_TRUE(lo.done.empty());
}

TEST_F(Tweens, CompletionMayStartTheNextTweenOfTheSameKind) {
    Object& o = make("o");
    auto& l = o.add<Listener>();
    l.onDone = [&] {
        if (l.done.size() == 1) eng::moveTo(&o, {.x = 0}, {.time = 1, .ease = Ease::linear, .onComplete = "Done"});
    };
    // Plenty of others around, so that the list grows while it is walked.
    std::vector<Object*> crowd;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(&make("c"));
        eng::scaleTo(crowd.back(), {.x = 2}, linear(0.5, Loop::pingPong));
    }
    eng::moveTo(&o, {.x = 10}, {.time = 1, .ease = Ease::linear, .onComplete = "Done"});
    step(60);
    EXPECT_EQ(o.position().x, 10);
    EXPECT_TRUE(eng::hasTween(&o, TweenKind::move));
    step(30);
    EXPECT_FLOAT_EQ(o.position().x, 5);
    step(30);
    EXPECT_EQ(o.position().x, 0);
    ASSERT_EQ(l.done.size(), 2u);
    EXPECT_EQ(l.done[1] - l.done[0], 60u);
}

TEST_F(Tweens, StopLeavesValuesAndCountsFollow) {
    Object& o = make("open_btn");
    o.setLocalScale({1, 1, 1});
    eng::scaleTo(&o, {.x = 1.3f, .y = 1.3f, .z = 0}, linear(0.5, Loop::pingPong));
    eng::moveTo(&o, {.x = 1}, linear(1));
    EXPECT_TRUE(eng::hasTween(&o, TweenKind::scale));
    EXPECT_FALSE(eng::hasTween(&o, TweenKind::rotateTo));
    EXPECT_EQ(eng::runningTweenCount(engine), 2);
    step(15);
    eng::stopTweens(&o, TweenKind::scale);
    EXPECT_FLOAT_EQ(o.localScale().x, 1.15f);  // keeps the size it has at that moment
    EXPECT_FALSE(eng::hasTween(&o, TweenKind::scale));
    EXPECT_TRUE(eng::hasTween(&o, TweenKind::move));
    EXPECT_EQ(eng::runningTweenCount(engine), 1);
    step(15);
    EXPECT_FLOAT_EQ(o.localScale().x, 1.15f);
    eng::stopAllTweens(&o);
    float x = o.position().x;
    step(30);
    EXPECT_EQ(o.position().x, x);
    EXPECT_EQ(eng::runningTweenCount(engine), 0);
    eng::stopTweens(nullptr, TweenKind::move);  // harmless
    eng::moveTo(nullptr, {.x = 1});
    EXPECT_EQ(eng::runningTweenCount(engine), 0);
}

}  // namespace

namespace {
// Each engine keeps its own tweens: a second engine coming and going neither runs nor drops the first one's.
TEST(TweensPerEngine, ASecondEngineNeitherRunsNorEndsTheFirstOnesTweens) {
    testsupport::TestEngine first;
    eng::Object& o = first->create("o");
    eng::moveTo(&o, {.x = 2}, {.time = 1, .ease = eng::Ease::linear});
    {
        testsupport::TestEngine second;
        second.step(90);
        EXPECT_EQ(eng::runningTweenCount(second.e()), 0);
    }
    EXPECT_EQ(o.position().x, 0) << "the second engine's frames moved it";
    EXPECT_EQ(eng::runningTweenCount(first.e()), 1);
    first.seconds(1.1);
    EXPECT_FLOAT_EQ(o.position().x, 2);
}
}  // namespace
