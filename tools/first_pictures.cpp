// first_pictures: writes, at build time, what the page needs to know of the game's files before the program runs:
// where its data is laid out in the page's file system, and the first scene's pictures (web/pre.js reads them
// ahead while the program compiles). The scene's pictures are the ones the engine itself finds for it.
//   first_pictures DATA_DIR MOUNT OUT.js     (DATA_DIR: laid out as the game's data folder; MOUNT: its place in the page)
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/config.h"
#include "platform/base/result.h"
#include "platform/engine/engine.h"

namespace fs = std::filesystem;

namespace {

// The first scene's SVG files as the page names them: MOUNT and the file's place in the data folder, each once,
// in the order the scene names them.
eng::Result<std::vector<std::string>> firstPictures(const fs::path& data, const std::string& mount) {
    // The game's own rule for where its data is: the folder is taken only when it holds the game's data.
    ::setenv("DOLLCAKE_DATA", data.c_str(), 1);
    std::error_code ec;
    if (!fs::equivalent(game::dataRoot(), data, ec)) return eng::fail(data.string() + " holds no scene data");
    const eng::EngineConfig config = game::engineConfig();
    eng::Engine engine(config);
    if (engine.buildList().empty()) return eng::fail("no scenes in " + config.sceneDir.string());
    const std::string& first = engine.buildList().front();
    const fs::path root = fs::absolute(data).lexically_normal();
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (auto& [collection, frame] : engine.framesNamedBy(first)) {
        // Art the scene names but nobody drew is the game's to report when it runs; there is nothing to read ahead.
        auto file = engine.assets().framePath(collection, frame);
        if (!file) continue;
        const fs::path inData = fs::absolute(*file).lexically_normal().lexically_relative(root);
        if (inData.empty() || *inData.begin() == "..")
            return eng::fail(file->string() + " is outside " + root.string());
        std::string name = mount + "/" + inData.generic_string();
        if (seen.insert(name).second) out.push_back(std::move(name));
    }
    if (out.empty()) return eng::fail("the first scene, " + first + ", names no pictures there are files of");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: first_pictures DATA_DIR MOUNT OUT.js\n";
        return 2;
    }
    const std::string mount = argv[2];
    auto pictures = firstPictures(argv[1], mount);
    if (!pictures) {
        std::cerr << "first_pictures: " << pictures.error() << "\n";
        return 1;
    }
    nlohmann::json files = {{"root", mount}, {"firstPictures", *pictures}};
    std::ofstream js(argv[3], std::ios::trunc);
    js << "// Written by the build (tools/first_pictures.cpp) from the scene data: where the game's data is in the\n"
          "// page's files, and the first scene's pictures.\n"
          "Module.gameFiles = "
       << files.dump() << ";\n";
    js.close();
    if (!js) {
        std::cerr << "first_pictures: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
