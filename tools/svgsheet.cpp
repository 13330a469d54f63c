// Art review helper: rasterises SVG files the way the game does (SDL_image) and lays them out on one PNG.
// Build: g++ -O2 -std=c++20 tools/svgsheet.cpp -o /tmp/svgsheet $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
// Use:   /tmp/svgsheet out.png [--scale S] [--bg RRGGBB] file.svg ...
// One SVG pixel is 0.01 world units; --scale 1 shows art at the size it has on a 1280x720 screen.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Loads each SVG twice, first to learn its own size and then to rasterise it at the scaled size,
// and places the results in a near-square grid of equal cells with the file name under each. The
// image list runs parallel to the file list, with a null entry for a file that did not load, so
// labels stay matched to their cells.
int main(int argc, char** argv) {
    if (argc < 3) { std::fprintf(stderr, "usage: svgsheet out.png [--scale S] [--bg RRGGBB] files...\n"); return 2; }
    std::string out = argv[1];
    float scale = 1.0f;
    Uint32 bg = 0xE8E0D0;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc) scale = std::strtof(argv[++i], nullptr);
        else if (a == "--bg" && i + 1 < argc) bg = (Uint32)std::strtoul(argv[++i], nullptr, 16);
        else files.push_back(a);
    }
    SDL_Init(0); IMG_Init(IMG_INIT_PNG); TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12);
    std::vector<SDL_Surface*> imgs;
    for (auto& f : files) {
        SDL_RWops* rw = SDL_RWFromFile(f.c_str(), "rb");
        SDL_Surface* probe = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!probe) { std::fprintf(stderr, "%s: %s\n", f.c_str(), IMG_GetError()); imgs.push_back(nullptr); continue; }
        int w = (int)(probe->w * scale), h = (int)(probe->h * scale);
        SDL_FreeSurface(probe);
        rw = SDL_RWFromFile(f.c_str(), "rb");
        // Rasterising at the final size keeps edges sharp, where stretching the probe would blur
        // them. A tiny scale can truncate a side to 0, so 1 is the least.
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w > 0 ? w : 1, h > 0 ? h : 1);
        SDL_RWclose(rw);
        imgs.push_back(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
        if (s) SDL_FreeSurface(s);
    }
    // The smallest square that holds all images: 5 files give 3 columns, and the rounding up below
    // gives (5 + 2) / 3 = 2 rows.
    int cols = 1; while (cols * cols < (int)imgs.size()) ++cols;
    int cellW = 40, cellH = 40;
    // The largest image sets the cell size. The 24 extra rows are 5 above the image and 19 below,
    // where the label starts 18 from the bottom.
    for (auto* s : imgs) if (s) { cellW = std::max(cellW, s->w + 10); cellH = std::max(cellH, s->h + 24); }
    int rows = ((int)imgs.size() + cols - 1) / cols;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cellW, rows * cellH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, 0xFF000000 | bg);
    for (size_t i = 0; i < imgs.size(); ++i) {
        int cx = (int)(i % cols) * cellW, cy = (int)(i / cols) * cellH;
        SDL_Rect frame{cx + 2, cy + 2, cellW - 4, cellH - 4};
        // A border colour from half the background plus a fixed grey: E8E0D0 gives 747068, then
        // B4B0A8. The mask drops each channel's low bit so the shift cannot leak into the next
        // one.
        SDL_FillRect(sheet, &frame, 0xFF000000 | ((bg & 0xFEFEFE) >> 1) + 0x404040);
        // One pixel smaller on each side, which leaves the first fill showing as a thin outline.
        SDL_Rect inner{cx + 3, cy + 3, cellW - 6, cellH - 6};
        SDL_FillRect(sheet, &inner, 0xFF000000 | bg);
        if (imgs[i]) {
            SDL_SetSurfaceBlendMode(imgs[i], SDL_BLENDMODE_BLEND);
            SDL_Rect d{cx + 5, cy + 5, imgs[i]->w, imgs[i]->h};
            SDL_BlitSurface(imgs[i], nullptr, sheet, &d);
        }
        if (font) {
            // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is
            // kept.
            std::string label = files[i].substr(files[i].find_last_of('/') + 1);
            SDL_Surface* t = TTF_RenderUTF8_Blended(font, label.c_str(), SDL_Color{20, 20, 20, 255});
            if (t) { SDL_Rect d{cx + 5, cy + cellH - 18, t->w, t->h}; SDL_BlitSurface(t, nullptr, sheet, &d); SDL_FreeSurface(t); }
        }
    }
    IMG_SavePNG(sheet, out.c_str());
    std::printf("%s: %d images\n", out.c_str(), (int)imgs.size());
    return 0;
}
