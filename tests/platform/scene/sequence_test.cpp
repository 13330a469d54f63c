// A step sequence that throws ends there with one error line naming its owner and the reason; its behaviour,
// the behaviour's other sequences, the scene and the game go on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

using testsupport::TestEngine;

namespace {

class Oven : public eng::Behaviour {
    DC_BEHAVIOUR(Oven)
public:
    int updates = 0;
    std::vector<std::string> steps;
    void update() override { ++updates; }

    // Throws at its first step (inside the call) or after a wait (from the frame), a standard error or not.
    eng::Sequence Bake(bool afterWait, bool standard) {
        steps.push_back("bake begins");
        if (afterWait) co_await eng::seconds(0.1);
        if (standard) throw std::runtime_error("the oven is cold");
        throw 42;
    }
    eng::Sequence Timer() {
        co_await eng::seconds(0.5);
        steps.push_back("timer rings");
    }
};
DC_REGISTER_BEHAVIOUR(Oven);

// No behaviour first: the engine owns it.
eng::Sequence loose() {
    co_await eng::nextFrame();
    throw std::logic_error("loose end");
}

}  // namespace

TEST(Sequences, OneThatThrowsEndsWithALineNamingItsOwnerAndTheGameGoesOn) {
    struct Case {
        bool afterWait, standard;
        std::string line;
    };
    const std::vector<Case> cases{
        {false, true, "step sequence of \"Cake\" (Oven) ended: it threw: the oven is cold"},
        {true, true, "step sequence of \"Cake\" (Oven) ended: it threw: the oven is cold"},
        {true, false, "step sequence of \"Cake\" (Oven) ended: it threw: an exception that is no std::exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + (c.afterWait ? " (after a wait)" : " (at once)"));
        TestEngine t;
        auto& cake = t->create("Cake");
        auto& oven = cake.add<Oven>();
        t.step();
        oven.Timer();
        eng::Log::clear();
        oven.Bake(c.afterWait, c.standard);
        t.seconds(0.2);
        EXPECT_EQ(eng::Log::errors(), std::vector<std::string>{c.line});
        EXPECT_EQ(oven.steps, (std::vector<std::string>{"bake begins"}));
        EXPECT_EQ(t->waitingSequenceCount(), 1u) << "only the timer still waits";

        int updates = oven.updates;
        t.seconds(0.5);
        EXPECT_GT(oven.updates, updates) << "the behaviour stopped";
        EXPECT_EQ(oven.steps, (std::vector<std::string>{"bake begins", "timer rings"}));
        EXPECT_EQ(t->waitingSequenceCount(), 0u);

        oven.Bake(true, true);  // and once more, then the object goes while nothing is left waiting on it
        t.seconds(0.2);
        EXPECT_EQ(eng::Log::errors().size(), 2u);
        t->destroy(&cake);
        t.step();
        EXPECT_EQ(t->find("Cake"), nullptr);
    }
}

TEST(Sequences, OneOfTheEngineThatThrowsIsNamedAsTheEngines) {
    TestEngine t;
    t.step();
    eng::Log::clear();
    loose();
    EXPECT_EQ(t->waitingSequenceCount(), 1u);
    t.step(2);
    EXPECT_EQ(eng::Log::errors(), std::vector<std::string>{"step sequence of the engine ended: it threw: loose end"});
    EXPECT_EQ(t->waitingSequenceCount(), 0u);
}
