// Review helper: lays screenshots (PNG) out on one labelled sheet, so every scene at every step can be seen side
// by side. tools/contact-sheet.sh builds it and runs the full playthrough at several screen shapes.
// Build: g++ -O2 -std=c++20 tools/shotsheet.cpp -o /tmp/shotsheet $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
// Use:   /tmp/shotsheet out.png [--width W] [--cols N] shot.png ...   (W: width of each picture, default 320)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: shotsheet out.png [--width W] [--cols N] shots...\n");
        return 2;
    }
    const std::string out = argv[1];
    int thumbW = 320, cols = 6;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--width" && i + 1 < argc) thumbW = std::atoi(argv[++i]);
        else if (a == "--cols" && i + 1 < argc) cols = std::max(1, std::atoi(argv[++i]));
        else files.push_back(a);
    }
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12);
    std::vector<SDL_Surface*> thumbs;
    int thumbH = 0;
    for (const auto& f : files) {
        SDL_Surface* s = IMG_Load(f.c_str());
        if (!s) {
            std::fprintf(stderr, "%s: %s\n", f.c_str(), IMG_GetError());
            thumbs.push_back(nullptr);
            continue;
        }
        const int h = s->h * thumbW / s->w;
        SDL_Surface* t = SDL_CreateRGBSurfaceWithFormat(0, thumbW, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_BlitScaled(src, nullptr, t, nullptr);
        SDL_FreeSurface(src);
        SDL_FreeSurface(s);
        thumbH = std::max(thumbH, h);
        thumbs.push_back(t);
    }
    const int cellW = thumbW + 8, cellH = thumbH + 24;
    const int rows = (int(thumbs.size()) + cols - 1) / cols;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cellW, rows * cellH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, 0xFF303030);
    for (std::size_t i = 0; i < thumbs.size(); ++i) {
        const int cx = int(i % std::size_t(cols)) * cellW, cy = int(i / std::size_t(cols)) * cellH;
        if (thumbs[i]) {
            SDL_Rect d{cx + 4, cy + 4, thumbs[i]->w, thumbs[i]->h};
            SDL_BlitSurface(thumbs[i], nullptr, sheet, &d);
            SDL_FreeSurface(thumbs[i]);
        }
        if (font) {
            const std::string label = files[i].substr(files[i].find_last_of('/') + 1);
            if (SDL_Surface* t = TTF_RenderUTF8_Blended(font, label.c_str(), SDL_Color{235, 235, 235, 255})) {
                SDL_Rect d{cx + 4, cy + thumbH + 6, t->w, t->h};
                SDL_BlitSurface(t, nullptr, sheet, &d);
                SDL_FreeSurface(t);
            }
        }
    }
    IMG_SavePNG(sheet, out.c_str());
    std::printf("%s: %d pictures\n", out.c_str(), int(thumbs.size()));
    return 0;
}
