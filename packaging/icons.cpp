// Draws the hicolor icons from the one SVG at build time:
//   dollcake_icons ICON.svg OUT_DIR NAME.png SIZE...   writes OUT_DIR/SIZExSIZE/apps/NAME.png for each size
#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/sdl/png.h"
#include "platform/sdl/render.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: dollcake_icons ICON.svg OUT_DIR NAME.png SIZE...\n";
        return 2;
    }
    eng::sdl::initLibraries();
    for (int i = 4; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const fs::path out = fs::path(argv[2]) / dim / "apps" / argv[3];
        fs::create_directories(out.parent_path());
        auto s = eng::sdl::rasteriseSvg(argv[1], size, size);
        auto written = s ? eng::sdl::writePng(*s, out) : eng::fail(s.error());
        if (s) SDL_FreeSurface(*s);
        if (!written) {
            std::cerr << "dollcake_icons: " << out.string() << ": " << written.error() << "\n";
            return 1;
        }
    }
    return 0;
}
