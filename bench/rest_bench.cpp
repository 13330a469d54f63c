// The game left open at the menu: the processor it takes, awake and after two minutes without a touch (when a game
// at rest should draw nothing and use next to nothing). Frames run as the desktop game runs them (real time, vsync,
// sound on), in a window; the processor time is the whole process's (every thread: the GL driver's, the sound's).
// The two minutes pass on the game's clock without drawing, to keep the run short; tools/perf.sh also measures the
// real binary after two real minutes.
//   xvfb-run -a build/bench/dollcake_bench --benchmark_filter=Resting
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/sdl/sdl_app.h"

namespace {

double processorSeconds() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(ru.ru_utime) + s(ru.ru_stime);
}

struct Share {
    double cores = 0, fps = 0;
};

// Frames as the desktop host runs them, for `seconds` of real time: the share of one core they took.
Share play(eng::Engine& e, eng::sdl::Window& win, double seconds, double& last) {
    const double cpu0 = processorSeconds(), t0 = win.realSeconds();
    long frames = 0;
    for (double now = t0; now - t0 < seconds; ++frames) {
        now = win.realSeconds();
        e.tick(std::clamp(now - last, 0.0, 1.0 / 20));
        last = now;
        if (!win.pumpAndPresent()) break;
    }
    const double wall = win.realSeconds() - t0;
    return {(processorSeconds() - cpu0) / wall, double(frames) / wall};
}

void BM_RestingProcessor(benchmark::State& state) {
    if (!eng::sdl::hasDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    constexpr double kMeasure = 10, kUntouched = 120;
    Share awake, resting;
    for (auto _ : state) {
        eng::EngineConfig cfg = game::engineConfig();
        cfg.quietLog = true;
        eng::Engine e(cfg);
        game::install(e);
        auto audio = eng::sdl::makeAudio(e.assets());
        e.setAudioBackend(audio.get());
        if (!e.loadSceneNow("MainMenu")) {
            state.SkipWithError("cannot load MainMenu");
            return;
        }
        eng::sdl::Window win(e, eng::sdl::WindowOptions{false, true, false});
        if (!win.ok()) {
            state.SkipWithError(win.error().c_str());
            return;
        }
        double last = win.realSeconds();
        play(e, win, 2, last);  // the menu's entrance
        awake = play(e, win, kMeasure, last);
        for (int i = 0; i < int(kUntouched * 60); ++i) e.tick(1.0 / 60);
        last = win.realSeconds();
        resting = play(e, win, kMeasure, last);
    }
    state.counters["awake_cores"] = awake.cores;
    state.counters["awake_fps"] = awake.fps;
    state.counters["resting_cores"] = resting.cores;
    state.counters["resting_fps"] = resting.fps;
    state.counters["resting_vs_awake"] = awake.cores > 0 ? resting.cores / awake.cores : 0;
}
BENCHMARK(BM_RestingProcessor)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
