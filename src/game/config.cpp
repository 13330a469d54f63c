#include "game/config.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace game {

namespace {
bool holdsData(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "scenes-data", ec);
}
}  // namespace

fs::path dataRoot() {
    if (const char* env = std::getenv("DOLLCAKE_DATA"); env && *env && holdsData(env)) return env;
#ifdef DOLLCAKE_DATA_DIR
    return fs::path(DOLLCAKE_DATA_DIR);
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path bin = exe.parent_path();
    // Installed: the data folder where the install put it, relative to the binary's own folder.
    const fs::path installed = (bin / DOLLCAKE_DATA_FROM_BINARY).lexically_normal();
    if (holdsData(installed)) return installed;
    // A build tree links its data in beside each of its programs.
    if (holdsData(bin / "dollcake-data")) return bin / "dollcake-data";
    return installed;  // nothing there: the game says so, naming where it looked
#endif
}

eng::EngineConfig engineConfig() {
    eng::EngineConfig c;
    const fs::path root = dataRoot();
    c.sceneDir = root / "scenes-data";
    c.assetRoots = {root / "assets"};
    c.appId = kAppId;
    c.prefsHeader = kPrefsHeader;
    c.photoPrefix = kPhotoPrefix;
    return c;
}

}  // namespace game
