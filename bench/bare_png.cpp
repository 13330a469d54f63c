// The plain floor beside bench/bare_sdl.cpp: the same scene (a 1280 x 720 background and 40 moving sprites) from
// PNG files made from the same art at build time, so that neither start nor memory pays for an SVG rasteriser.
// `bare_png [--frames N] [--no-vsync] [--wait]`: redraws every vsync, or with --wait sleeps in SDL_WaitEvent and
// draws only when an event comes (what a program that changes nothing on its own costs). Writes "first frame on
// screen" to stderr once its first frame is presented, and after N frames their times (p50, p99, max in ms).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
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

    std::vector<double> times;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    bool running = true;
    for (long f = 0; running && (frames < 0 || f < frames); ++f) {
        SDL_Event ev;
        if (wait && f > 0 && SDL_WaitEvent(&ev) && ev.type == SDL_QUIT) running = false;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) running = false;
        SDL_RenderClear(r);
        SDL_RenderCopy(r, tex[0], nullptr, nullptr);
        for (int i = 0; i < 40; ++i) {
            const double t = double(f) / 60 + i * 0.37;
            SDL_Rect d{int(600 + 520 * std::sin(t * 0.7 + i)), int(300 + 260 * std::cos(t * 0.9 + i * 1.3)), 120, 120};
            SDL_RenderCopyEx(r, tex[1 + std::size_t(i) % (tex.size() - 1)], nullptr, &d, std::fmod(t * 40, 360), nullptr,
                             SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r);
        Uint64 now = SDL_GetPerformanceCounter();
        if (f == 0) {
            std::fprintf(stderr, "first frame on screen\n");
            std::fflush(stderr);
        } else {
            times.push_back(double(now - last) * 1000 / freq);
        }
        last = now;
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf("%.3f %.3f %.3f\n", times[times.size() / 2], times[std::size_t(0.99 * double(times.size() - 1))],
                    times.back());
    }
    for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
