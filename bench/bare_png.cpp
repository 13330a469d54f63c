// The plain floor beside bench/bare_sdl.cpp: the same scene (a 1280 x 720 background and 40 moving sprites) from
// PNG files made from the same art at build time, so that neither start nor memory pays for an SVG rasteriser.
// `bare_png [--frames N] [--no-vsync] [--wait]`: redraws every vsync, or with --wait sleeps in SDL_WaitEvent and
// draws only when an event comes (what a program that changes nothing on its own costs). Writes "first frame on
// screen" to stderr once its first frame is presented, and after N frames their times (p50, p99, max in ms).
#include <SDL.h>
#include <SDL_image.h>

#include "bare_loop.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    long frames = -1;
    bool vsync = true, wait = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-vsync")) vsync = false;
        else if (!std::strcmp(argv[i], "--wait")) wait = true;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_png: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0))
                          : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare_png: %s\n", SDL_GetError());
        return 1;
    }
    const std::string art = DOLLCAKE_PNG_DIR;
    std::vector<SDL_Texture*> tex;
    for (const char* n : {"kitchen-tiles", "egg", "flour", "milk-bottle", "salt", "sugar", "butter-a", "vanilla", "plate"}) {
        tex.push_back(IMG_LoadTexture(r, (art + "/" + n + ".png").c_str()));
        if (!tex.back()) {
            std::fprintf(stderr, "bare_png: cannot read %s/%s.png\n", art.c_str(), n);
            return 1;
        }
    }

    SDL_Texture* bg = tex.front();
    tex.erase(tex.begin());
    return runBareLoop(win, r, bg, tex, frames, wait);
}
