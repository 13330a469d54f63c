// Engine figures: one frame of a busy scene, a find by name, loading a scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/scene/tween.h"
#include "support/engine_fixture.h"

namespace {

// Per-frame load for the busy scene: update does next to nothing, so what is timed is mostly the
// engine's cost of calling it.
class Idle : public eng::Behaviour {
    DC_BEHAVIOUR(BenchIdle)
public:
    int n = 0;
    void update() override { ++n; }
    // The endless loop keeps the sequence from finishing: after each wait it starts another,
    // however many frames the benchmark runs.
    eng::Sequence Wait() {
        for (;;) co_await eng::seconds(1000);
    }
};
DC_REGISTER_BEHAVIOUR(Idle);

void BM_FrameBusyScene(benchmark::State& state) {
    eng::Log::setQuiet(true);
    testsupport::TestEngine t({}, 60, false);
    std::vector<eng::Object*> objs;
    for (int i = 0; i < 2000; ++i) {
        auto& o = t->create("obj" + std::to_string(i));
        o.addSprite().collection = "none";
        objs.push_back(&o);
    }
    // Objects 0 to 299 get a behaviour and a waiting sequence, 1000 to 1499 a tween; the rest only
    // carry a sprite.
    for (int i = 0; i < 300; ++i) objs[std::size_t(i)]->add<Idle>().Wait();
    for (int i = 0; i < 500; ++i)
        eng::moveTo(objs[std::size_t(1000 + i)], {.x = 3.f, .y = 1.f},
                    {.time = 2.0, .ease = eng::Ease::easeInOutQuad, .loop = eng::Loop::pingPong});
    // Two frames run untimed first, so the first-frame work of the new objects stays out of the
    // figure.
    t.step(2);
    for (auto _ : state) t.step(1);
    // Read after the timed loop, so the counters show the load still present at the end.
    state.counters["tweens"] = double(eng::runningTweenCount(t.e()));
    state.counters["sequences"] = double(t->waitingSequenceCount());
}
BENCHMARK(BM_FrameBusyScene)->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& state) {
    eng::Log::setQuiet(true);
    testsupport::TestEngine t({}, 60, false);
    for (int i = 0; i < 2000; ++i) t->create("obj" + std::to_string(i));
    // Built outside the loop, so only the lookup is timed; the object sits past the middle in
    // creation order.
    std::string name = "obj1234";
    for (auto _ : state) benchmark::DoNotOptimize(t->find(name));
}
BENCHMARK(BM_FindByName);

void BM_LoadScene300(benchmark::State& state) {
    eng::Log::setQuiet(true);
    std::string objects;
    for (int i = 0; i < 300; ++i) {
        if (i) objects += ",";
        // The )" after o closes the raw string: i = 7 gives "o7" with one child "c7", so 600
        // objects in all.
        objects += R"({"name": "o)" + std::to_string(i) + R"(", "position": [1, 2, 0], "scale": [1, 1, 1],
            "audio": {"clip": "Click_S"}, "collider": {"size": [1, 1]},
            "children": [{"name": "c)" + std::to_string(i) + R"(", "position": [0.5, 0.5, 0]}]})";
    }
    testsupport::SceneFolder dir({{"A", "{\"objects\": [" + objects + "]}"}, {"B", "{\"objects\": [" + objects + "]}"}});
    testsupport::TestEngine t(dir.path(), 60, false);
    // B loads first, then A and B alternate, so each timed load replaces a scene of equal size
    // under another name.
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t->loadSceneNow(flip ? "A" : "B"));
        flip = !flip;
    }
}
BENCHMARK(BM_LoadScene300)->Unit(benchmark::kMillisecond);

}  // namespace
