// The floors' one frame loop (bench/bare_sdl.cpp, bench/bare_png.cpp): the background and 40 sprites turning along
// their paths, redrawn every frame (or, with `wait`, only when an event comes); "first frame on screen" to stderr
// once the first is presented, and after `frames` frames their times (p50, p99, max in ms) to stdout. It frees
// what it was handed, and SDL.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

inline int runBareLoop(SDL_Window* win, SDL_Renderer* r, SDL_Texture* bg, const std::vector<SDL_Texture*>& sprites,
                       long frames, bool wait) {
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
        SDL_RenderCopy(r, bg, nullptr, nullptr);
        for (int i = 0; i < 40; ++i) {
            const double t = double(f) / 60 + i * 0.37;
            SDL_Rect d{int(600 + 520 * std::sin(t * 0.7 + i)), int(300 + 260 * std::cos(t * 0.9 + i * 1.3)), 120, 120};
            SDL_RenderCopyEx(r, sprites[std::size_t(i) % sprites.size()], nullptr, &d, std::fmod(t * 40, 360), nullptr,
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
    for (SDL_Texture* t : sprites) SDL_DestroyTexture(t);
    SDL_DestroyTexture(bg);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
