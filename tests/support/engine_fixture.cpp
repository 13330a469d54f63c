/*
 * Writes scene data to a temporary folder and drives an engine over it one fixed-length frame at a
 * time. Each pointer helper queues its input and then runs a frame, so a test can check the result
 * straight after the call. The log helpers search lines shared by all engines, which every new
 * TestEngine clears.
 */
#include "support/engine_fixture.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

#include "game/config.h"
#include "game/install.h"
#include "platform/base/core.h"

namespace fs = std::filesystem;

namespace testsupport {

SceneFolder::SceneFolder(const std::vector<std::pair<std::string, std::string>>& scenes) {
    std::string pattern = (fs::temp_directory_path() / "dollcake-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    dir_ = pattern;
    std::string list = "{\"scenes\": [";
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        list += (i ? ", \"" : "\"") + scenes[i].first + "\"";
        write(scenes[i].first + ".json", scenes[i].second);
    }
    list += "]}";
    write("build.json", list);
}

SceneFolder::~SceneFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir_, ec);
}

void SceneFolder::write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file) << text;
}

TestEngine::TestEngine(const fs::path& sceneDir, double fps, bool installGame) : fps_(fps) {
    eng::EngineConfig cfg = game::engineConfig();
    if (!sceneDir.empty()) cfg.sceneDir = sceneDir;
    cfg.quietLog = true;
    cfg.refreshRate = float(fps);
    // Cleared before construction, so lines logged while the engine starts are kept.
    eng::Log::clear();
    engine_ = std::make_unique<eng::Engine>(cfg);
    engine_->network().setOverride(eng::Reachability::localNetwork);
    if (installGame) game::install(*engine_);
}

TestEngine::~TestEngine() = default;

void TestEngine::step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->frame(eng::toFlicks(1.0 / fps_));
}

void TestEngine::seconds(double s) {
    // Rounding to nine decimals drops floating-point noise before ceil: 0.07 s at 100 fps
    // multiplies to just over 7 and would otherwise run 8 frames. A real fraction still rounds up,
    // so 0.51 s at 60 fps is 30.6, hence 31.
    double prod = std::round(s * fps_ * 1e9) / 1e9;
    step(int(std::ceil(prod)));
}

void TestEngine::press(float x, float y) {
    engine_->input().pointerDown(engine_->camera().worldToScreen({x, y, 0}), true, 0);
    step();
}

void TestEngine::moveTo(float x, float y) {
    engine_->input().pointerMove(engine_->camera().worldToScreen({x, y, 0}), 0);
    step();
}

void TestEngine::release() {
    engine_->input().pointerUp(0);
    step();
}

bool logged(const std::string& line) {
    for (auto& l : eng::Log::lines())
        if (l == line) return true;
    return false;
}

int loggedCount(const std::string& prefix) {
    int n = 0;
    // rfind from position 0 can match only at the start, so each line adds 1 or 0; an empty prefix
    // counts every line.
    for (auto& l : eng::Log::lines()) n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace testsupport
