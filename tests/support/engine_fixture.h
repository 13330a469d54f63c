// A real engine, headless, on a fixed 60 fps clock, for tests.
//
//   SceneFolder dir({{"Main", R"({"objects": [{"name": "A"}]})"}});   // writes build.json + Main.json
//   TestEngine t(dir.path());  t.open("Main");  t.step(30);
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace testsupport {

// A temporary scene-data folder; scenes are listed in build order.
class SceneFolder {
public:
    SceneFolder(std::initializer_list<std::pair<std::string, std::string>> scenes)
        : SceneFolder(std::vector<std::pair<std::string, std::string>>(scenes)) {}
    explicit SceneFolder(const std::vector<std::pair<std::string, std::string>>& scenes);
    SceneFolder(const SceneFolder&) = delete;
    SceneFolder& operator=(const SceneFolder&) = delete;
    ~SceneFolder();
    const std::filesystem::path& path() const { return dir_; }
    void write(const std::string& file, const std::string& text) const;

private:
    std::filesystem::path dir_;
};

class TestEngine {
public:
    explicit TestEngine(const std::filesystem::path& sceneDir = {}, double fps = 60, bool installGame = true);
    ~TestEngine();
    eng::Engine& e() { return *engine_; }
    eng::Engine* operator->() { return engine_.get(); }
    bool open(const std::string& scene) { return engine_->loadSceneNow(scene); }
    void step(int frames = 1);
    void seconds(double s);  // ceil(s * fps) frames
    // Input in world coordinates, as a finger would.
    void press(float x, float y);
    void moveTo(float x, float y);
    void release();
    double fps() const { return fps_; }

private:
    std::unique_ptr<eng::Engine> engine_;
    double fps_;
};

// Returns whether a log line equal to `line` was written.
bool logged(const std::string& line);
int loggedCount(const std::string& prefix);

}  // namespace testsupport
