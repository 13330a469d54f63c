// The engine's rules that every scene relies on: exact waits, sequence ownership, deferred destroy and removal,
// messages, pointer delivery, scene loads and bad scene files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "game/config.h"
#include "platform/engine/engine.h"
#include "platform/scene/tween.h"
#include "support/engine_fixture.h"

using testsupport::SceneFolder;
using testsupport::TestEngine;

namespace {

// Records what happens to it, in order.
class Probe : public eng::Behaviour {
    DC_BEHAVIOUR(Probe)
public:
    static inline std::vector<std::string>* sink = nullptr;  // where new probes record
    // Taken from sink when the probe is built, so setting sink back to null later does not stop
    // this probe recording. A null list turns recording off.
    std::vector<std::string>* events = sink;
    int value = 0;
    // The frame on which Steps() reached each of its four points, added to by every run on this
    // probe, so two runs mix their entries here.
    std::vector<std::uint64_t> stepFrames;
    // Entries read like "Parent:awake", so probes on several objects can share one list and the
    // order between them can be checked.
    void note(const std::string& s) {
        if (events) events->push_back(object().name() + ":" + s);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onPress() override { note("press"); }
    void onDrag() override { note("drag"); }
    void onRelease() override { note("release"); }

    void Add(int n) { value += n; }
    // Adds a large fixed amount so its effect can be told from Add's: 3 from Add and then one Poke
    // gives 103.
    void Poke() { value += 100; }
    // Passes through a timed wait, a zero wait and a next-frame wait, noting the frame each time.
    // Begun on frame 1 at 60 frames a second, it notes 1, 31, 32 and 33.
    eng::Sequence Steps() {
        stepFrames.push_back(engine().frameCount());
        co_await eng::seconds(0.5);
        stepFrames.push_back(engine().frameCount());
        co_await eng::seconds(0);
        stepFrames.push_back(engine().frameCount());
        co_await eng::nextFrame();
        stepFrames.push_back(engine().frameCount());
    }
    // send() finds methods by the names listed here, so a method left out cannot be reached by
    // message. Listing Steps lets a message start a sequence. The table is built once and shared
    // by every probe.
    const eng::MessageTable& messages() const override {
        static const eng::MessageTable t{eng::method<&Probe::Add>("Add"), eng::method<&Probe::Poke>("Poke"),
                                         eng::method<&Probe::Steps>("Steps")};
        return t;
    }
    // Lets a field be read as text without knowing the class, as the message test does through
    // fields()[0].
    const eng::FieldTable& fields() const override {
        static const eng::FieldTable t{eng::field<&Probe::value>("value")};
        return t;
    }
};
// Registration lets a scene file name this class as a behaviour type. Loading a scene with a type
// that is not registered is refused as unknown.
DC_REGISTER_BEHAVIOUR(Probe);

// A plain second listener of "Add", to check that a message reaches every behaviour that lists it.
class Listener : public eng::Behaviour {
    DC_BEHAVIOUR(Listener)
public:
    // Starts at -1 so that a delivered 0 can be told from no message at all.
    int got = -1;
    std::string label;
    eng::ObjectRef other;
    int count = 0;
    float speed = 0;
    // Reads the settings given in a scene file, with a default for each plain value that is
    // absent. A value of the wrong type or out of range makes the whole load fail with its path.
    // The reference may name an object further down the file, so its target should not be relied
    // on here.
    void configure(const eng::Settings& s) override {
        label = s.getString("label", "");
        count = s.getInt("count", 0);
        speed = s.getFloat("speed", 0);
        s.ref("other", other);
    }
    void Add(int n) { got = n; }
    const eng::MessageTable& messages() const override {
        static const eng::MessageTable t{eng::method<&Listener::Add>("Add")};
        return t;
    }
};
DC_REGISTER_BEHAVIOUR(Listener);

// Begins a wait of each short kind from inside update(), on the frame it is told to, and notes where each ends.
class WaitsFromUpdate : public eng::Behaviour {
    DC_BEHAVIOUR(WaitsFromUpdate)
public:
    // The frame on which update() begins the waits. The first step is frame 1, so the initial 0
    // matches no stepped frame and nothing begins until a test sets it.
    std::uint64_t on = 0;
    std::vector<std::uint64_t> began, resumed;
    // The part before the wait runs inside the call, so began gets the caller's frame. The
    // returned Sequence is not kept by update(), so the run has to live on without it.
    eng::Sequence waitThen(eng::WaitAwaiter w) {
        began.push_back(engine().frameCount());
        co_await w;
        resumed.push_back(engine().frameCount());
    }
    void update() override {
        if (engine().frameCount() != on) return;
        waitThen(eng::nextFrame());
        waitThen(eng::seconds(0));
        // A negative wait is expected to act like a zero one: it ends on the next frame, neither
        // at once nor in the past.
        waitThen(eng::seconds(-1));
    }
};
DC_REGISTER_BEHAVIOUR(WaitsFromUpdate);

// Its start() shows frames its scene's file does not name, as a scene showing an earlier choice does.
class ShowsAChoice : public eng::Behaviour {
    DC_BEHAVIOUR(ShowsAChoice)
public:
    // Static, so a test can change the choice without any ShowsAChoice object existing.
    static inline std::string choice = "bowl-full";
    // Tells which frame is shown on which named object, without building the scene. It reads
    // choice at each call, so a later change is seen. "Nobody" matches no object in the test's
    // scene, so its frame must be left out of the answer.
    static eng::ShownFrames shownAtStart(eng::Engine&) { return {{"Bowl", choice}, {"Nobody", "ghost"}}; }
};
DC_REGISTER_BEHAVIOUR(ShowsAChoice);

}  // namespace

TEST(Sequences, WaitsEndOnExactFramesAtEveryRate) {
    struct Case { double fps; std::uint64_t halfSecond; };
    // At each of these rates half a second is a whole number of frames, for example 0.5 x 144 =
    // 72, so a wait that gathers rounding error would show up as a frame too early or too late.
    for (Case c : {Case{60, 30}, Case{30, 15}, Case{24, 12}, Case{144, 72}, Case{50, 25}}) {
        TestEngine t({}, c.fps);
        auto& o = t->create("Holder");
        auto& p = o.add<Probe>();
        t.step(1);  // frame 1
        p.Steps();  // eager: its first step runs inside the call
        ASSERT_EQ(p.stepFrames.size(), 1u) << c.fps;
        EXPECT_EQ(p.stepFrames[0], 1u);
        // Stops one frame short of the end of the wait: at 60 frames a second this reaches frame
        // 30, and the run resumes on frame 31.
        t.step(int(c.halfSecond) - 1);
        EXPECT_EQ(p.stepFrames.size(), 1u) << "resumed early at " << c.fps << " fps";
        t.step(1);
        ASSERT_EQ(p.stepFrames.size(), 2u) << c.fps;
        EXPECT_EQ(p.stepFrames[1], 1 + c.halfSecond) << c.fps;
        t.step(1);  // a zero wait still lasts until the next frame
        ASSERT_EQ(p.stepFrames.size(), 3u);
        EXPECT_EQ(p.stepFrames[2], 2 + c.halfSecond);
        t.step(1);
        EXPECT_EQ(p.stepFrames.size(), 4u);
        // The run has passed its last wait, so the engine must no longer count it as waiting.
        EXPECT_EQ(t->waitingSequenceCount(), 0u);
    }
}

TEST(Sequences, AWaitBegunInUpdateResumesOnALaterFrame) {
    // The step-sequence phase comes after updates in the same frame: a wait begun there must not end in it.
    TestEngine t;
    auto& w = t->create("W").add<WaitsFromUpdate>();
    t.step(2);
    // Aims at the frame the next step will run, so that the waits begin inside update() and not
    // between frames.
    w.on = t->frameCount() + 1;
    t.step();
    // One entry for each of the three waits, all begun in the same update.
    ASSERT_EQ(w.began, std::vector<std::uint64_t>(3, w.on));
    EXPECT_TRUE(w.resumed.empty()) << "resumed in the frame the wait began";
    t.step();
    // The next-frame, zero and negative waits all end exactly one frame after they began.
    EXPECT_EQ(w.resumed, std::vector<std::uint64_t>(3, w.on + 1));
}

TEST(Objects, ASoundStopsWhenItsObjectLeavesTheHierarchyAndStaysStopped) {
    // Switched off itself or through a parent, or moved under an inactive parent: a looping sound ends there,
    // and does not come back with the object.
    enum How { self, parent, reparent };
    // Each way starts from a fresh engine, so a sound or parent changed by one case cannot affect
    // the next.
    for (How how : {self, parent, reparent}) {
        TestEngine t;
        auto& top = t->create("Top");
        auto& off = t->create("Off");
        // Switched off before anything plays, so that moving Loop under it is enough to take Loop
        // out of the active hierarchy.
        off.setActive(false);
        auto& o = t->create("Loop", &top);
        auto& a = o.addAudio();
        a.clip = "Blender_S";
        a.loop = true;
        t.step();
        a.play();
        t.step(3);
        ASSERT_TRUE(a.isPlaying());
        if (how == self) o.setActive(false);
        if (how == parent) top.setActive(false);
        if (how == reparent) o.setParent(&off, true);
        EXPECT_FALSE(o.activeInHierarchy()) << how;
        // Checked with no step in between: the sound must stop within the call that switched the
        // object off, not on a later frame.
        EXPECT_FALSE(a.isPlaying()) << how;
        t.step(5);
        if (how == self) o.setActive(true);
        if (how == parent) top.setActive(true);
        if (how == reparent) o.setParent(&top, true);
        // Gives a wrongly remembered sound several frames in which to start again before the
        // check.
        t.step(5);
        EXPECT_TRUE(o.activeInHierarchy()) << how;
        EXPECT_FALSE(a.isPlaying()) << "restarted by itself: " << how;
    }
}

TEST(Objects, AParticleSystemPlaysUntilItsLastParticleHasDied) {
    // A short burst stops emitting after 0.1 s; its particles live 0.5 s, and it reports playing until then.
    TestEngine t;
    auto& o = t->create("Stars");
    auto& ps = o.addParticles();
    ps.settings.burst = 5;
    ps.settings.duration = 0.1f;
    ps.settings.lifetimeMin = ps.settings.lifetimeMax = 0.5f;
    t.step();
    ps.play();
    // At 0.3 s emission ended 0.2 s ago, but a particle born at the start still has 0.2 s to live.
    t.seconds(0.3);
    ASSERT_FALSE(ps.particles.empty());
    EXPECT_TRUE(ps.isPlaying()) << "done emitting, but particles still live";
    // By 0.6 s even a particle born at the very end of the 0.1 s of emission has used up its 0.5
    // s.
    t.seconds(0.3);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_FALSE(ps.isPlaying());
}

TEST(Sequences, EachMessageStartsAnIndependentRunThatEndsWithItsObject) {
    TestEngine t;
    auto& a = t->create("A");
    auto& p = a.add<Probe>();
    t.step();
    a.send("Steps");
    t.step(10);
    // The second run starts ten frames after the first and must neither replace it nor restart its
    // wait.
    a.send("Steps");
    EXPECT_EQ(t->waitingSequenceCount(), 2u);
    t.step(20);  // the first run passes its wait, the second is still waiting
    // Both runs write to the same list: one entry each from starting, plus one from the first run
    // resuming after 30 frames.
    EXPECT_EQ(p.stepFrames.size(), 3u);
    t->destroy(&a);
    t.step();  // destroyed at the end of this frame: the second run never resumes
    EXPECT_EQ(t->waitingSequenceCount(), 0u);
    // Runs well past the time when the second run would have woken. The probe is gone by now, so p
    // must not be used after this point.
    t.step(60);
}

TEST(Sequences, EndWhenTheirSceneIsUnloaded) {
    SceneFolder dir({{"One", R"({"objects": [{"name": "P", "behaviours": [{"type": "Probe"}]}]})"},
                     {"Two", R"({"objects": [{"name": "Q"}]})"}});
    TestEngine t(dir.path());
    ASSERT_TRUE(t.open("One"));
    t.step();
    t->find("P")->send("Steps");
    // Shows that a run really is waiting before the load, or the zero count afterwards would prove
    // nothing.
    EXPECT_EQ(t->waitingSequenceCount(), 1u);
    // Only asks for the load. The scene changes in the next step, and the waiting run must go
    // together with P.
    t->loadScene("Two");
    t.step();
    EXPECT_EQ(t->currentSceneName(), "Two");
    EXPECT_EQ(t->waitingSequenceCount(), 0u);
    EXPECT_EQ(t->find("P"), nullptr);
}

TEST(Lifecycle, CallbacksComeInOrderAndDestroyAndRemovalWaitForTheEndOfTheFrame) {
    std::vector<std::string> ev;
    // Set before the probes are added so that their earliest callbacks, awake and enable, are
    // recorded as well.
    Probe::sink = &ev;
    TestEngine t;
    auto& parent = t->create("Parent");
    auto& child = t->create("Child", &parent);
    parent.add<Probe>();
    child.add<Probe>();
    // Both probes have already taken the list. Clearing sink keeps the probe added to O further
    // down from recording until it is given a list by hand.
    Probe::sink = nullptr;
    t.step();
    EXPECT_EQ(ev, (std::vector<std::string>{"Parent:awake", "Parent:enable", "Child:awake", "Child:enable",
                                            "Parent:start", "Child:start", "Parent:update", "Child:update"}));
    ev.clear();
    parent.setActive(false);
    // The callbacks come within setActive() itself, parent before child, with no step needed.
    EXPECT_EQ(ev, (std::vector<std::string>{"Parent:disable", "Child:disable"}));
    // find() passes over inactive objects, and Child counts as inactive through its parent.
    // findAny() still returns it.
    EXPECT_EQ(t->find("Child"), nullptr);
    EXPECT_NE(t->findAny("Child"), nullptr);
    parent.setActive(true);
    // Drops the enable callbacks so that the list holds only what destruction causes.
    ev.clear();

    // Kept as an id because child is a dangling reference once the frame ends, while get() can
    // still be asked about an id and answers null.
    const eng::ObjectId childId = child.id();
    t->destroy(&parent);
    EXPECT_NE(t->get(childId), nullptr) << "destroy must wait for the end of the frame";
    EXPECT_EQ(parent.children().size(), 1u);
    t.step();
    EXPECT_EQ(t->get(childId), nullptr);
    EXPECT_EQ(t->findAny("Parent"), nullptr);
    // Objects waiting to be destroyed get no more updates; children go before their parent.
    EXPECT_EQ(ev, (std::vector<std::string>{"Child:disable", "Child:destroy", "Parent:disable", "Parent:destroy"}));

    // A removed behaviour gets nothing after the call, and is gone at the end of the frame.
    auto& o = t->create("O");
    auto& r = o.add<Probe>();
    r.events = &ev;
    t.step();
    ev.clear();
    o.remove(&r);
    // From the moment of the call the behaviour is found neither by type nor by message, although
    // its disable and destroy callbacks are still recorded.
    EXPECT_EQ(o.getByType("Probe"), nullptr);
    EXPECT_FALSE(o.send("Poke"));
    t.step();
    EXPECT_EQ(ev, (std::vector<std::string>{"O:disable", "O:destroy"}));
    EXPECT_TRUE(o.behaviours().empty());
}

TEST(Messages, ReachEveryListenerWithTheOptionalArgument) {
    TestEngine t;
    auto& o = t->create("Target");
    auto& p = o.add<Probe>();
    auto& l = o.add<Listener>();
    // No step has run yet, so messages must reach behaviours that have not had their first frame.
    EXPECT_TRUE(o.send("Add", 3));
    EXPECT_EQ(p.value, 3);
    EXPECT_EQ(l.got, 3);
    EXPECT_TRUE(o.send("Add"));  // no argument: the int receiver gets 0
    // Adding 0 leaves value at 3, so it is the listener's change from 3 to 0 that proves the
    // message arrived.
    EXPECT_EQ(p.value, 3);
    EXPECT_EQ(l.got, 0);
    EXPECT_TRUE(o.send("Poke", 7));  // a receiver without a parameter ignores the argument
    EXPECT_EQ(p.value, 103);
    EXPECT_FALSE(o.send("Nobody"));
    // Reads the value through the field table, which gives it as text.
    EXPECT_EQ(p.fields()[0].get(p), "103");
}

TEST(Messages, OneThatReachesNobodyIsAnErrorLineNamingTheObjectAndTheMessage) {
    TestEngine t;
    auto& o = t->create("Target");
    o.add<Probe>();
    // Has no behaviours of its own. The tween moves this object but sends its completion message
    // to Target, so the logged line must name Target.
    auto& tweened = t->create("Tweened");
    t.step();
    struct Case { std::function<void()> send; std::string line; };
    const Case cases[] = {
        {[&] { o.send("Add", 1); }, ""},
        {[&] { o.send("Ad", 1); }, R"(message "Ad" to "Target": no behaviour lists it)"},
        {[&] { t->send("Target", "Pokee"); }, R"(message "Pokee" to "Target": no behaviour lists it)"},
        {[&] { t->send("Ghost", "Add"); }, R"(message "Add" to "Ghost": no such active object)"},
        {[&] {
             // The tween lasts 0.1 s and the engine then runs for 0.2 s, so it has finished and
             // sent its message before the log is read.
             eng::moveTo(&tweened, {.x = 1}, {.time = 0.1, .onComplete = "Landed", .onCompleteTarget = &o});
             t.seconds(0.2);
         },
         R"(message "Landed" to "Target": no behaviour lists it)"},
    };
    for (const Case& c : cases) {
        // The log is shared by the whole program, so each case must start from an empty one.
        eng::Log::clear();
        c.send();
        std::vector<std::string> want;
        // An empty line means the message was delivered, and then no error at all may be logged.
        if (!c.line.empty()) want.push_back(c.line);
        EXPECT_EQ(eng::Log::errors(), want);
    }
}

TEST(Pointer, PressGoesToTheNearestColliderAndDragRunsEveryHeldFrame) {
    std::vector<std::string> ev;
    TestEngine t;
    auto& far = t->create("Far");
    // A smaller z is nearer: Near at -1 lies in front of Far at 1. Far is created first, so the
    // order of creation does not explain who gets the press.
    far.setLocalPosition({0, 0, 1});
    far.addCollider().size = {2, 2};
    auto& near = t->create("Near");
    // Near covers x from 0 to 1 and y from -0.5 to 0.5, wholly inside Far's area of -1 to 1 both
    // ways.
    near.setLocalPosition({0.5f, 0, -1});
    near.addCollider().size = {1, 1};
    far.add<Probe>().events = &ev;
    near.add<Probe>().events = &ev;
    t.step();
    ev.clear();
    t.press(0.6f, 0.1f);      // both colliders lie under the finger; Near is nearer
    t.step(2);                // held still: a drag step every frame
    t.moveTo(3, 3);           // off every collider: the drag goes on
    t.release();
    std::vector<std::string> mine;
    for (auto& e : ev)
        if (e.find("update") == std::string::npos) mine.push_back(e);
    // The two held steps and the move give one drag each. Far gets nothing although the press was
    // over it too, and Near gets the release although the finger has left it.
    EXPECT_EQ(mine, (std::vector<std::string>{"Near:press", "Near:drag", "Near:drag", "Near:drag", "Near:release"}));
    ev.clear();
    // At x = -0.8 the press is left of Near, whose area starts at x = 0.
    t.press(-0.8f, 0.8f);  // only Far there
    t.release();
    t.press(5, 3);  // nothing there
    t.release();
    mine.clear();
    for (auto& e : ev)
        if (e.find("update") == std::string::npos) mine.push_back(e);
    // A release straight after the press gives no drag, and the press over empty space adds
    // nothing to either probe.
    EXPECT_EQ(mine, (std::vector<std::string>{"Far:press", "Far:release"}));
}

namespace {
// An overlay as a host sees one: it may block the game and take presses; it counts the real time it is given.
struct HostOverlay : eng::Overlay {
    bool block = false, take = false;
    double seconds = 0;
    int presses = 0;
    bool blocksGame() const override { return block; }
    // Counts the press even when it is not taken, so a test can tell an overlay that was asked
    // from one that was passed over.
    bool press(eng::Vec2) override { ++presses; return take; }
    void tick(double s) override { seconds += s; }
};
}  // namespace

TEST(HostLoop, OverlaysTickAlwaysAndAFullScreenOneStopsTheGameFrame) {
    TestEngine t;
    HostOverlay ad;
    t->addOverlay(&ad);
    const double dt = 1.0 / 30;
    t->tick(dt);
    EXPECT_EQ(t->frameCount(), 1u);
    // Compared in the engine's own whole-number time unit, so the match is exact and needs no
    // tolerance.
    EXPECT_EQ(t->deltaFlicks(), eng::toFlicks(dt)) << "the game frame is as long as the real time given";
    ad.block = true;
    t->tick(dt);
    t->tick(dt);
    EXPECT_EQ(t->frameCount(), 1u) << "no game frame under a full-screen overlay";
    // Three ticks so far: one with the game running and two with it stopped.
    EXPECT_NEAR(ad.seconds, 3 * dt, 1e-12) << "overlays see real time pass even while the game is stopped";
    ad.block = false;
    t->tick(dt);
    EXPECT_EQ(t->frameCount(), 2u);
    // The engine was given only a pointer, and ad ends before t because it was declared later, so
    // it is taken off first.
    t->removeOverlay(&ad);
}

TEST(HostLoop, PressesReachOverlaysFirstAndAFingerTheyTookNeverReachesTheGame) {
    std::vector<std::string> ev;
    TestEngine t;
    auto& box = t->create("Box");
    box.addCollider().size = {4, 4};
    box.add<Probe>().events = &ev;
    HostOverlay top, under;
    t->addOverlay(&under);
    // The overlay added last lies on top and is asked first.
    t->addOverlay(&top);
    t.step();
    ev.clear();
    // The host reports fingers in screen coordinates, so the middle of Box has to be converted
    // before it can be pressed.
    auto centre = t->camera().worldToScreen({0, 0, 0});
    // Returns what Box has recorded since the last call, without the updates, and empties the list
    // so that each case sees only its own events.
    auto gameSaw = [&] {
        std::vector<std::string> mine;
        for (auto& e : ev)
            if (e.find("update") == std::string::npos) mine.push_back(e);
        ev.clear();
        return mine;
    };
    struct Case { bool take, block; int topPresses, underPresses; std::vector<std::string> game; };
    // A press goes from the top overlay to the one under it and then to the game, stopping at
    // whoever takes it. Blocking is a separate matter: in the third case both overlays are asked
    // and decline, yet the game still gets nothing.
    const Case cases[] = {
        {false, false, 1, 1, {"Box:press", "Box:drag", "Box:release"}},  // nobody takes it: the game has it
        {true, false, 1, 0, {}},   // the top overlay takes it; the one under it and the game see nothing
        {false, true, 1, 1, {}},   // left by the overlays, but the game is stopped: it does not queue up
    };
    for (const Case& c : cases) {
        top = {};
        under = {};
        top.take = c.take;
        top.block = c.block;
        // The move and the lift below carry the same finger number, 7, which ties them to this
        // press.
        t->pointerDown(centre, true, 7);
        t->tick(1.0 / 60);
        top.block = false;  // the ad closes with the finger still down: its moves and lift stay with the overlay
        t->pointerMove({centre.x + 5, centre.y}, 7);
        // One tick for each step of the touch: press, drag and release reach Box on separate ticks
        // when the game has the finger.
        t->tick(1.0 / 60);
        t->pointerUp(7);
        t->tick(1.0 / 60);
        EXPECT_EQ(top.presses, c.topPresses);
        EXPECT_EQ(under.presses, c.underPresses);
        EXPECT_EQ(gameSaw(), c.game) << "take " << c.take << " block " << c.block;
    }
    t->removeOverlay(&top);
    t->removeOverlay(&under);
}

TEST(BackKey, AKeyDownAcrossASceneLoadMustBeLetGoFirstAndEachEngineKeepsItsOwn) {
    SceneFolder dir({{"A", R"({"objects": [{"name": "a"}]})"}, {"B", R"({"objects": [{"name": "b"}]})"}});
    // Two engines in one process, each with its own key state. A state shared between them would
    // let the load in one disarm the key in the other.
    TestEngine one(dir.path()), two(dir.path());
    ASSERT_TRUE(one.open("A"));
    ASSERT_TRUE(two.open("A"));
    two->input().setBackKey(true);
    one->input().setBackKey(true);
    EXPECT_TRUE(one->input().backKeyHeld());
    one->loadScene("B");
    one.step();
    // backKeyDown() tells whether the key is physically down. backKeyHeld() also needs the press
    // to have come after the current scene was entered, so one long press cannot act in two
    // scenes.
    EXPECT_TRUE(one->input().backKeyDown());
    EXPECT_FALSE(one->input().backKeyHeld()) << "the press the previous scene acted on";
    EXPECT_TRUE(two->input().backKeyHeld()) << "another engine's load leaves this one alone";
    one->input().setBackKey(false);
    one->input().setBackKey(true);
    EXPECT_TRUE(one->input().backKeyHeld()) << "let go and pressed again";
    // open() must disarm a key that is still down just as a requested load does.
    ASSERT_TRUE(one.open("A"));  // a load while it is held re-arms it again
    EXPECT_FALSE(one->input().backKeyHeld());
}

TEST(Scenes, LastRequestOfAFrameWinsAndNamesIgnoreCase) {
    SceneFolder dir({{"Splash", R"({"objects": [{"name": "Keep", "keep": true}, {"name": "S"}]})"},
                     {"MainMenu", R"({"objects": [{"name": "M"}]})"},
                     {"LoadingScreen", R"({"objects": [{"name": "L"}]})"}});
    TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Splash"));
    t.step();
    t->loadScene("MainMenu");
    // Replaces the MainMenu request made just before it in the same frame, and finds LoadingScreen
    // despite the lower-case name.
    t->loadScene("loadingscreen");
    EXPECT_EQ(t->currentSceneName(), "Splash") << "a load takes effect from the next frame";
    t.step();
    EXPECT_EQ(t->currentSceneName(), "LoadingScreen");
    // Build indexes count from 0 in the order the folder lists its scenes: Splash 0, MainMenu 1,
    // LoadingScreen 2.
    EXPECT_EQ(t->currentBuildIndex(), 2);
    EXPECT_NE(t->find("Keep"), nullptr) << "kept objects survive loads";
    EXPECT_EQ(t->find("S"), nullptr);

    t->loadSceneAsync("MainMenu");
    t.step();
    EXPECT_EQ(t->currentSceneName(), "LoadingScreen") << "a background load completes a few frames later";
    t.step(4);
    EXPECT_EQ(t->currentSceneName(), "MainMenu");
    // Loads by build index, so 0 is Splash.
    t->loadScene(0);
    t.step();
    EXPECT_EQ(t->currentSceneName(), "Splash");
    // One Keep survived from the first visit and the file makes another. Code that expects a
    // single kept object has to deal with this itself.
    EXPECT_EQ(t->findAll("Keep").size(), 2u) << "a kept object's scene entered again makes a new one";
}

TEST(Scenes, BadFilesAreRefusedWithFilePathAndReason) {
    struct Case { std::string text; std::string path; std::string reason; };
    // A path of "$" means the file as a whole, used when it cannot be parsed. Number limits are
    // tried just past the edge or far beyond it: -2147483649 is one below the smallest int,
    // 3000000000 is above the largest, 1e39 is beyond a float and 1e400 is beyond even a double.
    const std::vector<Case> cases = {
        {R"({"objects": [{"name": "A",]})", "$", "not valid JSON"},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "NoSuchThing"}]}]})", "$.objects[0].behaviours[0].type",
         "unknown behaviour type"},
        {R"({"objects": [{"name": "A", "positon": [1, 2]}]})", "$.objects[0].positon", "unknown key"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "scale": "big"}]}]})", "$.objects[0].children[0].scale",
         "expected"},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Listener", "settings": {"label": 3}}]}]})",
         "$.objects[0].behaviours[0].settings.label", "expected a string"},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Listener", "settings": {"other": {"ref": "Ghost"}}}]}]})",
         "$.objects[0].behaviours[0].settings.other", "no object named \"Ghost\""},
        {R"({"objects": [{"name": "A", "animator": {"default": "mix", "clips": {}}}]})", "$.objects[0].animator.default",
         "no clip"},
        // Numbers the game cannot hold: refused with their path, not wrapped, made infinite or thrown past the loader.
        {R"({"objects": [{"name": "A", "position": [1e400, 0]}]})", "$", "not valid JSON"},
        {R"({"objects": [{"name": "A", "rotation": 1e39}]})", "$.objects[0].rotation", "out of range"},
        {R"({"objects": [{"name": "A", "sprite": {"collection": "c", "order": 3000000000}}]})",
         "$.objects[0].sprite.order", "out of range"},
        {R"({"objects": [{"name": "A", "particles": {"burst": -2147483649}}]})", "$.objects[0].particles.burst",
         "out of range"},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Listener", "settings": {"count": 99999999999}}]}]})",
         "$.objects[0].behaviours[0].settings.count", "out of range"},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Listener", "settings": {"speed": -1e300}}]}]})",
         "$.objects[0].behaviours[0].settings.speed", "out of range"},
        // Art and sounds are found by plain names under the asset folders, never by a path.
        {R"({"objects": [{"name": "A", "sprite": {"collection": "../../etc"}}]})", "$.objects[0].sprite.collection",
         "plain name"},
        {R"({"objects": [{"name": "A", "audio": {"clip": "/tmp/x"}}]})", "$.objects[0].audio.clip", "plain name"},
        {R"({"objects": [{"name": "A", "particles": {"collection": ".."}}]})", "$.objects[0].particles.collection",
         "plain name"},
        // Art that is missing: the scene would open without its bowl and shelf.
        {R"({"objects": [{"name": "A", "sprite": {"collection": "no-such-folder", "frame": "bowl"}}]})",
         "$.objects[0].sprite.collection", "no art for collection \"no-such-folder\""},
        {R"({"objects": [{"name": "A", "sprite": {"collection": "ui", "frame": "no-such-frame"}}]})",
         "$.objects[0].sprite.frame", "no frame \"no-such-frame\" in collection \"ui\""},
    };
    for (const auto& c : cases) {
        // Every bad text calls its object "A" and the good scene calls its own "G", so the names
        // alone show which scene's objects exist afterwards.
        SceneFolder dir({{"Good", R"({"objects": [{"name": "G", "behaviours": [{"type": "Probe"}]}]})"}, {"Bad", c.text}});
        TestEngine t(dir.path());
        ASSERT_TRUE(t.open("Good"));
        t.step();
        t->loadScene("Bad");
        t.step();
        EXPECT_EQ(t->currentSceneName(), "Good") << c.text;
        EXPECT_NE(t->find("G"), nullptr) << "the scene it was in stays whole";
        EXPECT_EQ(t->find("A"), nullptr) << "nothing of the bad scene is left behind";
        ASSERT_TRUE(t->lastLoadError().has_value()) << c.text;
        const auto& err = *t->lastLoadError();
        EXPECT_NE(err.file.find("Bad.json"), std::string::npos);
        EXPECT_EQ(err.path, c.path) << c.text;
        // Only part of the reason has to match, while the path above must match exactly.
        EXPECT_NE(err.reason.find(c.reason), std::string::npos) << err.reason;
    }
}

TEST(Scenes, FilesNoSceneCouldBeAreRefusedNotCrashedOn) {
    // A folder where the file should be, nesting far past any real scene, and a file far past any real size.
    std::string deep = R"({"name": "N"})";
    // Wraps the text from the inside out, giving 20000 levels. A reader that calls itself for each
    // level could run out of stack on this.
    for (int i = 0; i < 20000; ++i) deep = R"({"name": "N", "children": [)" + deep + "]}";
    struct Case { std::string name; std::string reason; };
    const std::vector<Case> cases = {{"Folder", "a folder"}, {"Deep", "nested deeper"}, {"Huge", "far beyond"}};
    // The comment text in Huge alone is 17 x 2^20 characters, about 17.8 million, so it must be
    // turned away for its size.
    SceneFolder dir({{"Good", R"({"objects": [{"name": "G"}]})"}, {"Deep", R"({"objects": [)" + deep + "]}"},
                     {"Huge", R"({"comment": ")" + std::string(17u << 20, 'x') + R"("})"}, {"Folder", "{}"}});
    // The helper wrote an ordinary file under this name. It has to go before a folder can take its
    // place.
    std::filesystem::remove(dir.path() / "Folder.json");
    std::filesystem::create_directory(dir.path() / "Folder.json");
    for (const auto& c : cases) {
        TestEngine t(dir.path());
        ASSERT_TRUE(t.open("Good"));
        EXPECT_FALSE(t.open(c.name)) << c.name;
        EXPECT_NE(t->find("G"), nullptr) << c.name;
        ASSERT_TRUE(t->lastLoadError().has_value()) << c.name;
        EXPECT_NE(t->lastLoadError()->reason.find(c.reason), std::string::npos) << t->lastLoadError()->reason;
        // True only when the path starts with "$", whatever follows it.
        EXPECT_EQ(t->lastLoadError()->path.rfind("$", 0), 0u) << c.name;
        EXPECT_EQ(testsupport::loggedCount("scene not entered: "), 1) << "one line: " << c.name;
    }
}

TEST(Scenes, ARefusedLoadDuringPlayLeadsToTheMainMenu) {
    // A broken step must not leave the child on the loading screen: the game goes home, the refusal stays logged.
    SceneFolder dir({{"MainMenu", R"({"objects": [{"name": "M"}]})"},
                     {"LoadingScreen", R"({"objects": [{"name": "L"}]})"}, {"Scene1", R"({"objects": [)"}});
    TestEngine t(dir.path());
    ASSERT_TRUE(t.open("LoadingScreen"));
    t->loadSceneAsync("Scene1");
    // A background load needs a few frames before it finishes, so the refusal and the move to the
    // menu both fall within these five.
    t.step(5);
    EXPECT_EQ(t->currentSceneName(), "MainMenu");
    EXPECT_EQ(testsupport::loggedCount("scene not entered: "), 1);
    // Entering the menu successfully must not wipe the error of the load that led there.
    EXPECT_NE(t->lastLoadError()->file.find("Scene1.json"), std::string::npos);
}

TEST(Scenes, AHostMayHoldALoadForItsArtForAWhileAndTheSceneBeforePlaysOn) {
    SceneFolder dir({{"A", R"({"objects": [{"name": "InA"}]})"}, {"B", R"({"objects": [{"name": "InB"}]})"}});
    struct Case { bool ready; int loadedAfter; };  // frames until B is the scene
    // With the art ready, the gate is asked once and B is entered on the first frame. With art
    // that never comes, the gate refuses for kMaxHeldFrames frames and B is entered on the one
    // after, without the gate being asked again.
    for (const Case& c : {Case{true, 1}, Case{false, eng::Engine::kMaxHeldFrames + 1}}) {
        SCOPED_TRACE(c.ready ? "art ready" : "art never ready");
        TestEngine t(dir.path());
        ASSERT_TRUE(t.open("A"));
        std::vector<std::string> asked;
        // The gate is given the name of the waiting scene. Returning false holds the load for
        // another frame.
        t->setLoadGate([&](std::string_view scene) {
            asked.emplace_back(scene);
            return c.ready;
        });
        t->loadScene("B");
        EXPECT_EQ(t->pendingScene(), "B");
        const double before = t->time();
        int frames = 0;
        // The bound of 1000 frames makes a load that never comes a failed check instead of an
        // endless loop.
        while (t->currentSceneName() != "B" && frames < 1000) {
            t.step();
            ++frames;
        }
        EXPECT_EQ(frames, c.loadedAfter);
        // Once the scene is entered nothing is pending, and the name is empty again.
        EXPECT_EQ(t->pendingScene(), "");
        EXPECT_EQ(asked.size(), std::size_t(c.ready ? 1 : eng::Engine::kMaxHeldFrames));
        EXPECT_EQ(asked.front(), "B");
        EXPECT_GT(t->time(), before) << "the scene before played on meanwhile";
    }
    // A later request replaces the held one: B never comes.
    TestEngine t(dir.path());
    ASSERT_TRUE(t.open("A"));
    int held = 0;
    // Refuses five times and agrees on the sixth question. Three steps use up three refusals on B.
    // The request for A then meets two more and is let through on the third step.
    t->setLoadGate([&](std::string_view) { return ++held > 5; });
    t->loadScene("B");
    t.step(3);
    t->loadScene("A");
    t.step(3);
    EXPECT_EQ(t->currentSceneName(), "A");
    // The first open() counts as one entry and the reload of A as the second. Had B been entered
    // on the way, the count would be 3.
    EXPECT_EQ(t->sceneGeneration(), 2u) << "A entered again, B never";
}

TEST(Scenes, WhenTheMenuIsBrokenTooTheSplashOpensAndThenTheGameEnds) {
    // A broken step and a broken menu: never the loading screen for ever.
    SceneFolder dir({{"Splash", R"({"objects": [{"name": "S"}]})"}, {"MainMenu", R"({"objects": [)"},
                     {"Loading", R"({"objects": [{"name": "L"}]})"}, {"Scene1", R"({"objects": [)"}});
    eng::Log::clear();
    TestEngine t(dir.path());
    ASSERT_TRUE(t.open("Loading"));
    t->loadScene("Scene1");
    // A single step covers the whole chain: Scene1 is refused, MainMenu is tried and refused, and
    // Splash is entered.
    t.step();
    EXPECT_EQ(t->currentSceneName(), "Splash");
    EXPECT_FALSE(t->quitRequested());
    EXPECT_EQ(testsupport::loggedCount("scene not entered: "), 2) << "the step's and the menu's";
    // The splash's own way on is the menu: with nothing left to open, one line and the game ends.
    t->loadSceneAsync("MainMenu");
    t.step(5);
    EXPECT_EQ(t->currentSceneName(), "Splash");
    // The engine only raises a flag and stays in Splash. Ending the game is left to whoever runs
    // the engine.
    EXPECT_TRUE(t->quitRequested());
    EXPECT_TRUE(testsupport::logged("the game cannot go on: neither \"MainMenu\" nor \"MainMenu\" can be entered"));
}

TEST(Scenes, AMissingParticleFrameIsOneLineAndTheSceneStillOpens) {
    SceneFolder dir({{"S", R"({"objects": [{"name": "P", "particles": {"collection": "particles", "frame": "no-such-spark",
                                            "playOnStart": true}}]})"}});
    eng::Log::clear();
    TestEngine t(dir.path());
    ASSERT_TRUE(t.open("S"));
    // The system plays from the start, so a complaint made on every frame or for every particle
    // would fill the log during these 120 frames.
    t.step(120);
    ASSERT_EQ(eng::Log::errors().size(), 1u);
    // The line carries the path within the scene file, so the faulty setting can be found although
    // the scene was not refused.
    EXPECT_NE(eng::Log::errors()[0].find("$.objects[0].particles.frame: no frame \"no-such-spark\" in collection \"particles\""),
              std::string::npos) << eng::Log::errors()[0];
}

TEST(Scenes, TheBuildListNamesScenesOfItsOwnFolderOnly) {
    struct Case { std::string text; std::string line; };
    // The number in the path is the position of the faulty entry, counted from 0: in the first
    // case "Main" is entry 0 and the bad one is entry 1.
    const std::vector<Case> cases = {
        {R"({"scenes": ["Main", "/etc/passwd"]})", "$.scenes[1]: \"/etc/passwd\" is a path, not a plain scene name"},
        {R"({"scenes": ["../../etc/passwd"]})", "$.scenes[0]: \"../../etc/passwd\" is a path, not a plain scene name"},
        {R"({"scenes": [".."]})", "$.scenes[0]: \"..\" is a path, not a plain scene name"},
        {R"({"scenes": ["Main", 3]})", "$.scenes[1]: expected a scene name"},
        {R"({"scenes": "Main"})", "expected {\"scenes\": [names]}"},
        {R"({"scenes": [)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SceneFolder dir({{"Main", R"({"objects": [{"name": "M"}]})"}});
        dir.write("build.json", c.text);
        eng::Log::clear();
        TestEngine t(dir.path());
        // One bad entry empties the whole list: "Main" is dropped too, even where it is valid and
        // its file exists.
        EXPECT_TRUE(t->buildList().empty()) << c.text;
        ASSERT_EQ(eng::Log::errors().size(), 1u) << c.text;
        EXPECT_EQ(eng::Log::errors()[0], (dir.path() / "build.json").string() + ": " + c.line);
    }
}

TEST(Scenes, MissingArtIsOneClearLine) {
    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time from sharing, and deleting, one
    // folder.
    fs::path empty = fs::temp_directory_path() / ("dollcake-noart-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    SceneFolder dir({{"S", R"({"objects": [{"name": "A", "sprite": {"collection": "ui", "frame": "play"}},
                                            {"name": "B", "sprite": {"collection": "ui", "frame": "home"}}]})"}});
    eng::Log::clear();
    eng::EngineConfig cfg;
    cfg.sceneDir = dir.path();
    // The only asset root is an empty folder, so no collection can be found at all.
    cfg.assetRoots = {empty};
    cfg.quietLog = true;
    eng::Engine e(cfg);
    EXPECT_TRUE(e.artMissing());
    // With no art anywhere the scene still opens, unlike a scene that names one missing collection
    // while other art is present, which is refused.
    EXPECT_TRUE(e.loadSceneNow("S"));
    // Two sprites lack their art, yet there is one line for the whole problem and not one for each
    // sprite.
    ASSERT_EQ(eng::Log::errors().size(), 1u);
    EXPECT_EQ(eng::Log::errors()[0].rfind("no art found", 0), 0u) << eng::Log::errors()[0];
    fs::remove_all(empty);
}

TEST(Scenes, ReferencesResolveAfterTheWholeSceneAndCopiesRebuildBehaviours) {
    // First refers to Later, which is built after it, so the reference can only be filled in once
    // both objects exist.
    SceneFolder dir(std::vector<std::pair<std::string, std::string>>{{"S", R"({
        "objects": [
          {"name": "First", "behaviours": [{"type": "Listener", "settings": {"other": {"ref": "Later"}, "label": "x"}}]},
          {"name": "Later", "position": [1, 2, 0], "children": [{"name": "Kid"}]}
        ],
        "templates": [{"name": "Piece", "position": [3, 4, 0], "behaviours": [{"type": "Probe"}]}]
      })"}});
    TestEngine t(dir.path());
    ASSERT_TRUE(t.open("S"));
    auto* l = t->find("First")->get<Listener>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->other.get(), t->find("Later"));
    EXPECT_EQ(t->find("Piece"), nullptr) << "templates are not built";

    eng::Object* copy = t->instantiate(*t->find("First"));
    ASSERT_NE(copy, nullptr);
    auto* lc = copy->get<Listener>();
    ASSERT_NE(lc, nullptr);
    // The copy has its own Listener with the same settings, though no scene file was read for it.
    EXPECT_EQ(lc->label, "x");
    // Later is not part of what was copied, so the copy's reference points to the same object as
    // the original's.
    EXPECT_EQ(lc->other.get(), t->find("Later"));

    eng::Object* later = t->find("Later");
    eng::Object* laterCopy = t->instantiate(*later, t->find("First"));
    ASSERT_NE(laterCopy, nullptr);
    // Children are copied along with their parent.
    EXPECT_EQ(laterCopy->children().size(), 1u);
    EXPECT_NEAR(laterCopy->position().y, 2, 1e-5) << "the copy keeps its place on screen under its new parent";

    // The original stays the one found by name.
    EXPECT_EQ(t->find("Later"), later);
}

TEST(Engine, FramesNamedByASceneFile) {
    testsupport::SceneFolder dir({{"Main", R"({"objects": []})"},
                                  {"Next", R"({
      "objects": [
        {"name": "Bowl", "position": [1, 2, 0], "sprite": {"collection": "scene1", "frame": "bowl"},
         "animator": {"clips": {"mix": {"frames": ["bowl-mix-01", "bowl-mix-02"], "fps": 6}}},
         "children": [{"name": "Spark", "particles": {"collection": "particles", "frame": "star"}},
                      {"name": "Lid", "position": [0.5, 0, 0], "sprite": {"collection": "scene1", "frame": "lid"}}]},
        {"name": "Big", "scale": [2, 2, 1],
         "children": [{"name": "Spoon", "sprite": {"collection": "scene1", "frame": "spoon"}}]},
        {"name": "Controller", "behaviours": [{"type": "ShowsAChoice"}]}
      ],
      "templates": [{"name": "Egg", "sprite": {"collection": "ingredients", "frame": "egg"}}]
    })"}});
    // No scene is opened in this test: the frames are worked out from the file alone.
    testsupport::TestEngine t(dir.path(), 60, false);
    using Frames = std::vector<std::pair<std::string, std::string>>;
    eng::Engine::FramePlaces places;
    // The file is Next.json, so this name is matched without regard to case as well.
    Frames got = t->framesNamedBy("next", &places);
    // Sorted so that the comparison is about which frames are named and not about their order.
    std::sort(got.begin(), got.end());
    // with what a behaviour's start() shows on a named sprite, in that sprite's collection (no such object: nothing)
    EXPECT_EQ(got, (Frames{{"ingredients", "egg"}, {"particles", "star"}, {"scene1", "bowl"}, {"scene1", "bowl-full"},
                           {"scene1", "bowl-mix-01"}, {"scene1", "bowl-mix-02"}, {"scene1", "lid"}, {"scene1", "spoon"}}));
    ShowsAChoice::choice = "bowl-empty";  // the choice is read when the file is
    got = t->framesNamedBy("next");
    EXPECT_NE(std::find(got.begin(), got.end(), std::pair<std::string, std::string>{"scene1", "bowl-empty"}), got.end());
    // where unscaled, unturned sprites show them (not under a scaled parent, nor templates placed by code)
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places.at({"scene1", "bowl"}).x, 1);
    EXPECT_EQ(places.at({"scene1", "bowl"}).y, 2);
    // The lid's own x of 0.5 is added to its parent's 1.
    EXPECT_EQ(places.at({"scene1", "lid"}).x, 1.5f);
    EXPECT_EQ(places.at({"scene1", "lid"}).y, 2);
    EXPECT_TRUE(t->framesNamedBy("NoSuchScene").empty());
    // Overwritten after the engine was made. A file that no longer parses gives an empty list, the
    // same answer as a name that does not exist.
    dir.write("Main.json", "{ not json");
    EXPECT_TRUE(t->framesNamedBy("Main").empty());
}
