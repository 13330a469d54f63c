// The yardstick for the game's start and memory: a bare SDL2 + SDL_image program drawing a comparable scene, a
// 1280 x 720 background and 40 moving sprites rasterised from the game's own SVG art. tools/perf.sh runs it beside
// the game. `bare_sdl [--frames N] [--no-vsync]`: writes "first frame on screen" to stderr when its first frame is
// presented, and after N frames the frame times (p50, p99, max in ms) to stdout.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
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

    std::vector<double> times;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    bool running = true;
    for (long f = 0; running && (frames < 0 || f < frames); ++f) {
        for (SDL_Event ev; SDL_PollEvent(&ev);)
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
