// Scene data loader: any file content must give a scene or one clear refusal, never a crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine/engine.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made once per process and reused for each later input; the pid in the name keeps parallel
    // fuzz processes from overwriting each other's Fuzz.json.
    static fs::path dir = [] {
        fs::path d = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        d /= "dollcake-fuzz-scene-" + std::to_string(::getpid());
        fs::create_directories(d);
        std::ofstream(d / "build.json") << R"({"scenes": ["Fuzz"]})";
        return d;
    }();
    {
        // The inner scope closes the stream, and so flushes it, before the engine reads the file.
        std::ofstream out(dir / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    eng::EngineConfig cfg = game::engineConfig();
    cfg.sceneDir = dir;
    cfg.quietLog = true;
    eng::Log::clear();
    eng::Engine engine(cfg);
    game::install(engine);
    engine.network().setOverride(eng::Reachability::notReachable);
    // A refused scene simply ends the input; a loaded one runs three frames of 1/60 s, so its
    // content is also exercised after loading.
    if (engine.loadSceneNow("Fuzz")) {
        for (int i = 0; i < 3; ++i) engine.frame(eng::toFlicks(1.0 / 60));
    }
    return 0;
}
