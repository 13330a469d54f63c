// The gallery with a full photo folder (60 photos): from the menu's request to the first drawn frame, as the child
// sees it (scene load, the folder listed, 60 thumbnails read and drawn by the software renderer at 1280 x 720).
// Goal: under 100 ms with the thumbnails already made. "Cold" makes every thumbnail again first (a folder copied
// from another device), for comparison.
//   build/bench/dollcake_bench --benchmark_filter=Gallery
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/services/photos.h"
#include "platform/sdl/render.h"
#include "platform/sdl/sdl_app.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    std::unique_ptr<eng::PictureTaker> taker = eng::sdl::makePictureTaker();
    std::unique_ptr<eng::FolderPhotoStore> store;
    explicit Folder(bool thumbsMade) {
        std::string pattern = (fs::temp_directory_path() / "dollcake-gallery-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        std::time_t t = 1798100000;
        store = std::make_unique<eng::FolderPhotoStore>(
            places(), [this](const fs::path& png) { return taker->thumbnail(png); },
            [&t] { return t++; });
        // One real photo of the finished cake, kept 60 times.
        eng::EngineConfig cfg;
        cfg.quietLog = true;
        eng::Engine e(cfg);
        game::install(e);
        e.loadSceneNow("Scene7");
        e.frame(eng::toFlicks(1.0 / 60));
        auto pic = taker->take(e, [](const eng::Object&) { return true; });
        for (std::size_t i = 0; pic && i < eng::PhotoStore::kKeep; ++i) (void)store->keep(*pic);
        if (!thumbsMade) dropThumbs();
        store = std::make_unique<eng::FolderPhotoStore>(
            places(), [this](const fs::path& png) { return taker->thumbnail(png); });
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    eng::PhotoPlaces places() const { return {path / "photos", path / "thumbnails"}; }
    void dropThumbs() {
        std::error_code ec;
        fs::remove_all(places().thumbnails, ec);
    }
};

void galleryOpen(benchmark::State& state, bool cold) {
    Folder folder(true);
    if (folder.store->count() != eng::PhotoStore::kKeep) {
        state.SkipWithError("the photos could not be made");
        return;
    }
    eng::EngineConfig cfg;
    cfg.quietLog = true;
    double worst = 0, loadMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) folder.dropThumbs();
        eng::Engine e(cfg);
        game::install(e);
        e.setPhotoStore(folder.store.get());
        e.loadSceneNow("MainMenu");
        (void)eng::sdl::renderHeadless(e);  // the menu is on screen already
        auto begin = std::chrono::steady_clock::now();
        state.ResumeTiming();
        e.loadScene("Gallery");
        e.frame(eng::toFlicks(1.0 / 60));
        auto mid = std::chrono::steady_clock::now();
        if (auto drawn = eng::sdl::renderHeadless(e); !drawn) state.SkipWithError(drawn.error().c_str());
        loadMs += std::chrono::duration<double, std::milli>(mid - begin).count();
        state.PauseTiming();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        if (e.currentSceneName() != "Gallery") state.SkipWithError("the gallery did not open");
        state.ResumeTiming();
    }
    state.counters["photos"] = double(eng::PhotoStore::kKeep);
    state.counters["worst_ms"] = worst;
    state.counters["load_ms"] = loadMs / double(state.iterations());
}

void BM_GalleryOpen60(benchmark::State& state) { galleryOpen(state, false); }
void BM_GalleryOpen60Cold(benchmark::State& state) { galleryOpen(state, true); }

}  // namespace

BENCHMARK(BM_GalleryOpen60)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GalleryOpen60Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
