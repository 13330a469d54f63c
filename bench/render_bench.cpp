// Drawing figures: a frame of a 100-sprite scene in the software renderer at 1280 x 720; and, whole-process,
// the time from process start to the first presented frame of that scene in a window, with the process's peak
// resident memory (these two need a display: run under xvfb-run).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/config.h"
#include "platform/engine/engine.h"
#include "platform/sdl/render.h"
#include "platform/sdl/sdl_app.h"
#include "scenes/FinalScene.h"
#include "support/engine_fixture.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// A kitchen background and 99 sprites of the game's own art, a third of them turned, some scaled and faded,
// with a masked group (the eating scene's bites) and a stream of particles.
fs::path writeScene() {
    fs::path dir = fs::temp_directory_path() / ("dollcake-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    eng::Assets assets(game::engineConfig().assetRoots);
    std::vector<std::pair<std::string, std::string>> frames;
    for (const char* c : {"ingredients", "scene1", "scene3", "ui", "dolls"})
        for (auto& f : assets.frames(c)) frames.emplace_back(c, f);
    std::string objs = R"({"name": "Back", "position": [0, 0, 5], "sprite": {"collection": "backgrounds", "frame": "kitchen-window", "order": -10}})";
    for (int i = 0; i < 99; ++i) {
        auto& [c, f] = frames[std::size_t(i * 7) % frames.size()];
        float x = -5.6f + float(i % 11) * 1.12f, y = -3.0f + float(i / 11) * 0.75f;
        std::string extra;
        if (i % 3 == 0) extra += ", \"rotation\": " + std::to_string(i * 11 % 360);
        float s = 0.5f + float(i % 4) * 0.15f;
        std::string spriteExtra = i % 5 == 0 ? ", \"color\": [1, 1, 1, 0.7]" : "";
        if (i >= 90) spriteExtra += i == 98 ? ", \"mask\": \"cake\"" : ", \"group\": \"cake\"";
        std::string coll = i == 98 ? "scene7" : c, frame = i == 98 ? "bite" : f;
        objs += ",{\"name\": \"S" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", " + std::to_string(y) +
                ", 0], \"scale\": [" + std::to_string(s) + ", " + std::to_string(s) + "]" + extra +
                ", \"sprite\": {\"collection\": \"" + coll + "\", \"frame\": \"" + frame + "\", \"order\": " + std::to_string(i % 7) +
                spriteExtra + "}}";
    }
    objs += R"(,{"name": "Sparks", "particles": {"collection": "particles", "frame": "star", "burst": 40, "rate": 60,
        "loop": true, "lifetime": [0.8, 1.2], "speed": [1, 3], "size": [0.3, 0.1], "playOnStart": true}})";
    std::ofstream(dir / "build.json") << R"({"scenes": ["Bench"]})";
    std::ofstream(dir / "Bench.json") << "{\"background\": [0.99, 0.93, 0.84], \"objects\": [" << objs << "]}";
    return dir;
}

std::unique_ptr<eng::Engine> openScene(const fs::path& dir) {
    eng::EngineConfig cfg = game::engineConfig();
    cfg.sceneDir = dir;
    cfg.quietLog = true;
    auto e = std::make_unique<eng::Engine>(cfg);
    if (!e->loadSceneNow("Bench")) return nullptr;
    return e;
}

void BM_SoftwareFrame100Sprites(benchmark::State& state) {
    fs::path dir = writeScene();
    auto e = openScene(dir);
    if (!e) {
        state.SkipWithError("bench scene not loaded");
        return;
    }
    for (int i = 0; i < 30; ++i) e->frame(eng::toFlicks(1.0 / 60));
    (void)eng::sdl::renderHeadless(*e, eng::sdl::ArtLoading::eager);  // rasterising the art belongs to entering the scene, not to a frame
    for (auto _ : state) {
        state.PauseTiming();  // the game moves on (particles fly), but only the drawing is timed
        e->frame(eng::toFlicks(1.0 / 60));
        state.ResumeTiming();
        auto s = eng::sdl::renderHeadless(*e, eng::sdl::ArtLoading::eager);
        benchmark::DoNotOptimize(s);
    }
    eng::sdl::releaseHeadless();
    e.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_SoftwareFrame100Sprites)->Unit(benchmark::kMillisecond);

// The eating scene after N bites, each made as a press on the cake makes it (a copy of the bite mask under
// "Mask"): the software frame should cost about the same at 10, 100 and 3,000 bites.
void BM_SoftwareFrameAfterBites(benchmark::State& state) {
    testsupport::TestEngine t;  // the game's own scenes
    if (!t.open("Scene7")) {
        state.SkipWithError("Scene7 not loaded");
        return;
    }
    t.step(60);
    eng::Object* depth = t->find("DepthMask");
    eng::Object* parent = t->find("Mask");
    if (!depth || !parent) {
        state.SkipWithError("no bite mask in Scene7");
        return;
    }
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        float fx = float(i % 61) / 60.f, fy = float((i / 61) % 50) / 49.f;
        eng::Object* bite = t->instantiate(*depth);
        if (!bite) break;
        using scenes::FinalScene;
        bite->setPosition({FinalScene::kLeft + (FinalScene::kRight - FinalScene::kLeft) * fx,
                           FinalScene::kBottom + (FinalScene::kTop - FinalScene::kBottom) * fy, 0});
        bite->setParent(parent, true);
    }
    t.step(2);
    (void)eng::sdl::renderHeadless(t.e());  // the bites are stamped as they come, one a press: not part of a frame
    for (auto _ : state) {
        state.PauseTiming();
        t.step(1);
        state.ResumeTiming();
        auto s = eng::sdl::renderHeadless(t.e());
        benchmark::DoNotOptimize(s);
    }
    state.counters["bites"] = double(parent->children().size());
    eng::sdl::releaseHeadless();
}
BENCHMARK(BM_SoftwareFrameAfterBites)->Arg(10)->Arg(100)->Arg(3000)->Unit(benchmark::kMillisecond);

// The child process: opens the scene in a window, presents one frame, tells the parent, presents a second
// of frames more, and exits.
struct Child {
    Child() {
        const char* mode = std::getenv("DOLLCAKE_BENCH_CHILD");
        if (!mode) return;
        eng::sdl::tuneAllocator();  // as the game's own start does
        fs::path dir = std::getenv("DOLLCAKE_BENCH_SCENE");
        const bool verbose = std::getenv("DOLLCAKE_BENCH_VERBOSE") != nullptr;
        auto t0 = std::chrono::steady_clock::now();
        auto mark = [&](const char* what) {
            rusage ru{};
            getrusage(RUSAGE_SELF, &ru);
            if (verbose)
                std::fprintf(stderr, "%-14s %6.1f ms  peak %6.1f MB\n", what,
                             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
                             double(ru.ru_maxrss) / 1024);
        };
        auto e = openScene(dir);
        mark("scene loaded");
        auto audio = eng::sdl::makeAudio(e->assets());
        e->setAudioBackend(audio.get());
        mark("audio open");
        eng::sdl::Window w(*e, {false, true, false});
        if (!e || !w.ok()) std::_Exit(3);
        mark("window open");
        e->frame(eng::toFlicks(1.0 / 60));
        w.pumpAndPresent();
        mark("first frame");
        int fd = std::atoi(std::getenv("DOLLCAKE_BENCH_FD") ? std::getenv("DOLLCAKE_BENCH_FD") : "-1");
        if (write(fd, "1", 1) != 1) std::_Exit(4);
        close(fd);
        for (int i = 0; i < 60; ++i) {
            e->frame(eng::toFlicks(1.0 / 60));
            w.pumpAndPresent();
        }
        std::_Exit(0);
    }
} child;

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    if (!eng::sdl::hasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -s \"-screen 0 1280x720x24\"");
        return;
    }
    fs::path dir = writeScene();
    long peakKb = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) { state.SkipWithError("pipe"); break; }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        std::vector<std::string> env;
        for (char** p = environ; *p; ++p) env.emplace_back(*p);
        env.push_back("DOLLCAKE_BENCH_CHILD=first-frame");
        env.push_back("DOLLCAKE_BENCH_SCENE=" + dir.string());
        env.push_back("DOLLCAKE_BENCH_FD=" + std::to_string(fds[1]));
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        char* argv[] = {self.data(), nullptr};
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv, envp.data());
        close(fds[1]);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) { state.SkipWithError("spawn failed"); close(fds[0]); break; }
        char c = 0;
        bool got = read(fds[0], &c, 1) == 1;
        auto t1 = std::chrono::steady_clock::now();
        close(fds[0]);
        int status = 0;
        rusage ru{};
        wait4(pid, &status, 0, &ru);
        if (!got) { state.SkipWithError("the child presented no frame"); break; }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        peakKb = std::max(peakKb, ru.ru_maxrss);
    }
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
    fs::remove_all(dir);
}
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
