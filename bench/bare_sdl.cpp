// The yardstick for the game's start and memory: a bare SDL2 + SDL_image program drawing a comparable scene, a
// 1280 x 720 background and 40 moving sprites rasterised from the game's own SVG art. tools/perf.sh runs it beside
// the game. `bare_sdl [--frames N] [--no-vsync]`: writes "first frame on screen" to stderr when its first frame is
// presented, and after N frames the frame times (p50, p99, max in ms) to stdout.
#include <SDL.h>
#include <SDL_image.h>

#include "bare_loop.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

SDL_Texture* load(SDL_Renderer* r, const std::string& file, int w, int h) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) {
        std::fprintf(stderr, "bare_sdl: cannot read %s\n", file.c_str());
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = -1;
    bool vsync = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-vsync")) vsync = false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0))
                          : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    const std::string art = DOLLCAKE_ART_DIR;
    SDL_Texture* bg = load(r, art + "/backgrounds/kitchen-tiles.svg", 1280, 720);
    const char* names[] = {"egg", "flour", "milk-bottle", "salt", "sugar", "butter-a", "vanilla", "plate"};
    std::vector<SDL_Texture*> sprites;
    for (const char* n : names) sprites.push_back(load(r, art + "/ingredients/" + n + ".svg", 120, 120));
    if (!bg || std::find(sprites.begin(), sprites.end(), nullptr) != sprites.end()) return 1;

    return runBareLoop(win, r, bg, sprites, frames, false);
}
