// Whole-game figures, read by tools/perf.sh into one table: each scene's load, and over the full playthrough each
// scene's busiest frame of game update and of the software renderer at 1280 x 720.
//   build/bench/dollcake_bench --benchmark_filter=Whole
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/sdl/render.h"
#include "platform/sdl/sdl_app.h"
#include "platform/session/session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::vector<std::string> buildList() {
    eng::EngineConfig cfg = game::engineConfig();
    cfg.quietLog = true;
    eng::Engine probe(cfg);
    return probe.buildList();
}

// Loading a scene as the game does between two scenes: the file read and parsed, the objects built, the old scene
// taken down, the new behaviours started.
void BM_WholeSceneLoad(benchmark::State& state, std::string scene) {
    eng::EngineConfig cfg = game::engineConfig();
    cfg.quietLog = true;
    eng::Engine e(cfg);
    game::install(e);
    bool ok = true;
    for (auto _ : state) ok = e.loadSceneNow(scene) && ok;
    if (!ok) state.SkipWithError(("cannot load " + scene).c_str());
}

double maxOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::size_t(p * double(v.size() - 1))];
}

struct Sample {
    std::string scene;
    bool entered = false;  // the frame that loaded the scene (its load is measured on its own)
    double update = 0, render = 0;  // ms
    std::size_t visit = 0, offset = 0;  // which scene visit of the playthrough, and which frame of it
};

// The full playthrough without its screenshots. A frame's update is the game's part of it (input, starts,
// updates, sequences, end of frame, plus the script's own checks); with `render`, every frame is also drawn by
// the software renderer, and a scene asked for waits for its art as in a window (those frames at 60 a second, as
// a player's would come; the wait is not the frame's). One sample a frame, in frame order: without `render` the
// same frames in every run (the clock is fixed); with it, a visit may be held a few frames longer.
std::vector<Sample> playthrough(bool render, std::string& error) {
    std::ifstream in(fs::path(DOLLCAKE_SOURCE_DIR) / "sessions" / "full-playthrough.session");
    std::stringstream script;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot", 0) != 0) script << line << "\n";
    fs::path file = fs::temp_directory_path() / ("dollcake-bench-playthrough-" + std::to_string(::getpid()) + ".session");
    std::ofstream(file) << script.str();

    std::vector<Sample> samples;
    Clock::time_point last{};
    std::uint32_t generation = 0;
    eng::SessionOptions opt;
    opt.engine = game::engineConfig();
    opt.script = file;
    opt.setupGame = [&](eng::Engine& e) {
        game::install(e);
        if (render) e.setLoadGate([](std::string_view scene) { return eng::sdl::headlessReadyFor(scene); });
        // Called once a frame, after the clock and before input: the previous frame is complete.
        e.addFrameHook([&, ep = &e] {
            auto now = Clock::now();
            Sample s;
            s.scene = ep->currentSceneName();
            s.entered = samples.empty() || ep->sceneGeneration() != generation;
            s.visit = samples.empty() ? 0 : samples.back().visit + (s.entered ? 1 : 0);
            s.offset = s.entered || samples.empty() ? 0 : samples.back().offset + 1;
            s.update = std::chrono::duration<double, std::milli>(now - last).count();
            if (render) {
                auto t = Clock::now();
                if (auto drawn = eng::sdl::renderHeadless(*ep, eng::sdl::ArtLoading::eager); !drawn)
                    error = "cannot draw: " + drawn.error();
                s.render = msSince(t);
                if (!ep->pendingScene().empty()) std::this_thread::sleep_until(t + std::chrono::microseconds(16667));
            }
            samples.push_back(std::move(s));
            generation = ep->sceneGeneration();
            last = Clock::now();
        });
    };
    opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
    std::ostringstream out;
    if (eng::runSession(opt, out) != 0) error = "the playthrough failed:\n" + out.str();
    eng::sdl::releaseHeadless();
    fs::remove(file);
    return samples;
}

// Each frame's time is the least over several runs (a frame is only as slow as the game makes it, not the
// machine's other work; a drawn frame is matched by its visit and its place in it); a scene's busiest frame is
// the largest of those.
// DOLLCAKE_BENCH_ONCE=1: one run that draws, each frame as it came (under load: how late a frame gets), without
// the update figures.
void BM_WholePlaythroughFrames(benchmark::State& state) {
    const bool once = std::getenv("DOLLCAKE_BENCH_ONCE") != nullptr;
    const int kUpdateRuns = once ? 0 : 5, kRenderRuns = once ? 1 : 2;
    std::vector<Sample> updates, drawn;  // the update runs' frames, the drawing runs'
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> drawnAt;  // (visit, offset) to its place in `drawn`
    std::string error;
    for (auto _ : state) {
        for (int run = 0; run < kUpdateRuns + kRenderRuns && error.empty(); ++run) {
            const bool render = run >= kUpdateRuns;
            auto samples = playthrough(render, error);
            if (!render) {
                if (updates.empty()) {
                    updates = std::move(samples);
                } else if (samples.size() != updates.size()) {
                    error = "the runs played different frames";
                } else {
                    for (std::size_t i = 0; i < samples.size(); ++i)
                        updates[i].update = std::min(updates[i].update, samples[i].update);
                }
            } else if (drawn.empty()) {
                drawn = std::move(samples);
                for (std::size_t i = 0; i < drawn.size(); ++i) drawnAt[{drawn[i].visit, drawn[i].offset}] = i;
            } else {
                // the same frame of the same visit (a visit held longer in one run has frames of its own)
                for (const Sample& x : samples)
                    if (auto it = drawnAt.find({x.visit, x.offset}); it != drawnAt.end() && drawn[it->second].scene == x.scene)
                        drawn[it->second].render = std::min(drawn[it->second].render, x.render);
            }
        }
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::map<std::string, std::vector<double>> update, render;
    std::map<std::string, double> firstPicture;
    // DOLLCAKE_BENCH_DETAIL=1: where the slow pictures are (seconds into the scene's visit).
    const bool detail = std::getenv("DOLLCAKE_BENCH_DETAIL") != nullptr;
    for (const Sample& s : drawn) {
        if (detail && s.render > 8)
            std::fprintf(stderr, "%s +%.2f s: picture %.1f ms%s\n", s.scene.c_str(), double(s.offset) / 60.0, s.render,
                         s.entered ? " (first)" : "");
        if (s.entered) {
            firstPicture[s.scene] = std::max(firstPicture[s.scene], s.render);
        } else {
            render[s.scene].push_back(s.render);
        }
    }
    // The update of frame i is measured at the hook of frame i + 1; a frame that loads a scene is left out.
    for (std::size_t i = 0; i + 1 < updates.size(); ++i)
        if (!updates[i + 1].entered) update[updates[i].scene].push_back(updates[i + 1].update);
    for (auto& [name, v] : render) {
        if (name.empty()) continue;
        if (kUpdateRuns > 0) {
            state.counters[name + ".update_max_ms"] = maxOf(update[name]);
            state.counters[name + ".update_p99_ms"] = percentile(update[name], 0.99);
        }
        state.counters[name + ".render_max_ms"] = maxOf(v);
        state.counters[name + ".render_p99_ms"] = percentile(v, 0.99);
        state.counters[name + ".render_p50_ms"] = percentile(v, 0.5);
        state.counters[name + ".first_picture_ms"] = firstPicture[name];
        state.counters[name + ".frames"] = double(v.size());
    }
    // the playthrough's own length, without frames held for art
    state.counters["game_seconds"] = double(updates.empty() ? drawn.size() : updates.size()) / 60.0;
}

double residentMb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1) / 1024;
    return 0;
}

// The full playthrough in a window (its GPU renderer when it has one), without vsync and without waiting for
// real time: each frame from the end of one present to the end of the next (game update, drawing, presenting),
// per scene, the frames that change scenes on their own; the process's resident memory as each scene is entered
// (first and last visit) and at its peak. Run it alone (--benchmark_filter) for the peak to be the playthrough's.
void BM_WholeWindowPlaythrough(benchmark::State& state) {
    eng::sdl::tuneAllocator();  // as the game's own start does
    if (!eng::sdl::hasDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    std::ifstream in(fs::path(DOLLCAKE_SOURCE_DIR) / "sessions" / "full-playthrough.session");
    std::stringstream script;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot", 0) != 0) script << line << "\n";
    fs::path file = fs::temp_directory_path() / ("dollcake-bench-window-" + std::to_string(::getpid()) + ".session");
    std::ofstream(file) << script.str();
    std::map<std::string, std::vector<double>> frames;
    std::map<std::string, double> change;
    std::vector<std::pair<std::string, double>> visits;  // each scene entered, in order, and the resident size then
    std::string renderer, error;
    // DOLLCAKE_BENCH_DETAIL=1: the slow frames, seconds into the scene's visit, and where their time went.
    const bool detail = std::getenv("DOLLCAKE_BENCH_DETAIL") != nullptr;
    for (auto _ : state) {
        std::unique_ptr<eng::sdl::Window> win;
        std::uint32_t generation = 0;
        Clock::time_point last = Clock::now();
        eng::SessionOptions opt;
        opt.engine = game::engineConfig();
        opt.script = file;
        opt.window = true;
        opt.paced = false;
        opt.setupGame = [&](eng::Engine& e) {
            game::install(e);
            win = std::make_unique<eng::sdl::Window>(e, eng::sdl::WindowOptions{false, false, false});
            if (!win->ok()) throw std::runtime_error(win->error());
        };
        opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
        std::size_t frame = 0, entered = 0;
        double visitPeak = 0;
        opt.present = [&](eng::Engine& e) {
            auto drawn = Clock::now();
            bool ok = win->pumpAndPresent();
            auto now = Clock::now();
            double ms = std::chrono::duration<double, std::milli>(now - last).count();
            const std::string& scene = e.currentSceneName();
            bool entering = e.sceneGeneration() != generation;
            if (entering) entered = frame;
            if (detail && ms > 8)
                std::fprintf(stderr, "%s +%.2f s: frame %.1f ms (update %.1f, draw and present %.1f)%s\n", scene.c_str(),
                             double(frame - entered) / 60.0, ms,
                             std::chrono::duration<double, std::milli>(drawn - last).count(),
                             std::chrono::duration<double, std::milli>(now - drawn).count(), entering ? " (first)" : "");
            ++frame;
            // A scene waiting for its art is held for as many frames as the art takes in real time: those frames
            // come at a player's pace (unpaced, the art would take hundreds of them, and the script's time with
            // them). The wait is not the frame's.
            if (!e.pendingScene().empty()) std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
            last = e.pendingScene().empty() ? now : Clock::now();
            if (detail) {
                // each visit's resident size as it is entered, and the most it reached
                double rss = residentMb("VmRSS:");
                if (entering && !visits.empty())
                    std::fprintf(stderr, "  memory: %s entered at %.1f MB, peaked at %.1f MB\n",
                                 visits.back().first.c_str(), visits.back().second, visitPeak);
                visitPeak = entering ? rss : std::max(visitPeak, rss);
            }
            if (entering) {
                if (generation != 0) change[scene] = std::max(change[scene], ms);
                visits.emplace_back(scene, residentMb("VmRSS:"));
                generation = e.sceneGeneration();
            } else {
                frames[scene].push_back(ms);
            }
            return ok;
        };
        std::ostringstream out;
        if (eng::runSession(opt, out) != 0) error = "the playthrough failed:\n" + out.str();
    }
    fs::remove(file);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto& [name, v] : frames) {
        if (name.empty()) continue;
        state.counters[name + ".frame_p50_ms"] = percentile(v, 0.5);
        state.counters[name + ".frame_p99_ms"] = percentile(v, 0.99);
        state.counters[name + ".frame_max_ms"] = maxOf(v);
        state.counters[name + ".change_ms"] = change[name];
    }
    state.counters["peak_rss_mb"] = residentMb("VmHWM:");
    // Flat: a visit made again (the same scene, the same way on: the second cake's) finds the process no larger
    // than the first time. Any visit of a scene against its first, for scale: the loading screen holds what the
    // scene after it needs (the doll and skirt chosen before Scene Seven), so its visits differ by design.
    std::map<std::string, std::vector<double>> byScene, byVisit;
    for (std::size_t i = 0; i < visits.size(); ++i) {
        byScene[visits[i].first].push_back(visits[i].second);
        byVisit[visits[i].first + " to " + (i + 1 < visits.size() ? visits[i + 1].first : "")].push_back(visits[i].second);
    }
    auto rise = [](const std::map<std::string, std::vector<double>>& m) {
        double r = 0;
        for (auto& [k, v] : m) r = std::max(r, v.back() - v.front());
        return r;
    };
    for (auto& [name, v] : byScene) state.counters[name + ".entry_rss_mb"] = v.back();
    state.counters["revisit_rss_rise_mb"] = rise(byVisit);
    state.counters["scene_revisit_rss_rise_mb"] = rise(byScene);
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& scene : buildList())
        benchmark::RegisterBenchmark(("BM_WholeSceneLoad/" + scene).c_str(), BM_WholeSceneLoad, scene)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WholePlaythroughFrames", BM_WholePlaythroughFrames)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_WholeWindowPlaythrough", BM_WholeWindowPlaythrough)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace
