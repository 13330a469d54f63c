// The yardstick for the page's start: the least an SDL program does to show a frame in the browser (a window,
// a renderer, one coloured frame), built with the game's libraries and link settings. bench/web/first-frame.js
// times it against the game's first splash frame.
#include <SDL.h>
#include <emscripten.h>

namespace {
SDL_Renderer* renderer = nullptr;

void frame() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    SDL_SetRenderDrawColor(renderer, 0x7E, 0xE0, 0xC3, 0xFF);
    SDL_RenderClear(renderer);
    SDL_Rect r{100, 100, 200, 120};
    SDL_SetRenderDrawColor(renderer, 0xFF, 0x8F, 0xB3, 0xFF);
    SDL_RenderFillRect(renderer, &r);
    SDL_RenderPresent(renderer);
    EM_ASM({ if (!window.firstFrameAt) window.firstFrameAt = performance.now(); });
}
}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return 1;
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
