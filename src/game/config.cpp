/*
 * Finds the data folder by trying the environment, the installed layout and the source tree in
 * turn, then builds the engine's configuration on it.
 */
#include "game/config.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace game {

fs::path dataRoot() {
    if (const char* env = std::getenv("DOLLCAKE_DATA")) {
        fs::path p(env);
        // With an error code, exists reports a failed lookup as false instead of throwing, so the
        // search goes on.
        std::error_code ec;
        if (fs::exists(p / "scenes-data", ec)) return p;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two parents up from /usr/bin/dollcake is /usr, giving /usr/share/dollcake.
        fs::path installed = exe.parent_path().parent_path() / "share" / "dollcake";
        if (fs::exists(installed / "scenes-data", ec)) return installed;
    }
    return fs::path(DOLLCAKE_SOURCE_DIR);
}

eng::EngineConfig engineConfig() {
    eng::EngineConfig c;
    const fs::path root = dataRoot();
    c.sceneDir = root / "scenes-data";
    c.assetRoots = {root / "assets", fs::path(DOLLCAKE_GEN_DIR)};
    c.appId = DOLLCAKE_APP_ID;
    c.prefsHeader = kPrefsHeader;
    return c;
}

}  // namespace game
