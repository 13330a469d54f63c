// Pictures without a display: screenshots for session scripts and the art's contact sheet, both drawn by the
// software renderer or straight onto surfaces.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>

#include "platform/sdl/png.h"
#include "platform/sdl/render.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/text.h"

namespace fs = std::filesystem;

namespace eng::sdl {

namespace {

// Draws engine frames and a contact sheet of the sprite art into surfaces in memory and writes
// them as PNG, with no window. One shared Headless keeps the surface, its software renderer and
// the frame renderer between calls. renderHeadless reuses, refreshes or rebuilds them according to
// the size, the engine and the art loading mode. screenshot saves the result and releases that
// state unless told to keep the art. contactSheet does not use it: it rasterises every frame
// itself and lays the pictures out on a surface of its own.
struct Headless {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<FrameRenderer> frames;
    const Engine* engine = nullptr;
    ArtLoading art = ArtLoading::lazy;
    ~Headless() { reset(); }
    void reset() {
        bool had = surface != nullptr;
        // Taken down in the reverse order of making: the frame renderer was built on the renderer,
        // and the renderer draws into the surface.
        frames.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        renderer = nullptr;
        surface = nullptr;
        engine = nullptr;
#ifdef __GLIBC__
        // Screen-sized buffers come and go with each engine; without this the allocator keeps their pages and
        // a long run of sessions looks like a leak.
        if (had) malloc_trim(0);
#else
        (void)had;
#endif
    }
};

Headless& headless() {
    static Headless h;
    return h;
}

}  // namespace

void releaseHeadless() { headless().reset(); }

std::uint64_t headlessMaskStamps() { return headless().frames ? headless().frames->maskStamps() : 0; }

// With no frame renderer yet there is nothing to wait for, so the answer is true.
bool headlessReadyFor(std::string_view scene) { return !headless().frames || headless().frames->readyFor(scene); }

// The returned surface still belongs to the shared state: the caller must not free it, and the
// next call may draw over it or destroy it.
Result<SDL_Surface*> renderHeadless(Engine& e, ArtLoading art) {
    initLibraries();
    Headless& h = headless();
    int w = e.camera().screenWidth(), hgt = e.camera().screenHeight();
    if (w <= 0 || hgt <= 0) return fail("the screen has no size");
    // The loading mode is given to the frame renderer when it is made, so another mode needs a new
    // one.
    if (h.frames && h.art != art) h.reset();
    // Engines are told apart by address. A surface here means frames exists too, because a failed
    // build below resets everything.
    if (h.surface && h.surface->w == w && h.surface->h == hgt && h.engine != &e) {
        // Another engine at the same size (sessions one after another): keep the screen buffers, so the
        // allocator is not left with their holes, and start the art afresh.
        h.frames->forgetArt();
        h.engine = &e;
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
    // The branch above has already adopted a new engine at the same size, so this builds on first
    // use, after a reset or when the size changes.
    if (!h.surface || h.surface->w != w || h.surface->h != hgt || h.engine != &e) {
        h.reset();
        h.surface = SDL_CreateRGBSurfaceWithFormat(0, w, hgt, 32, SDL_PIXELFORMAT_ARGB8888);
        if (h.surface) h.renderer = SDL_CreateSoftwareRenderer(h.surface);
        if (!h.renderer) {
            // The message is copied before reset, whose own SDL calls could replace it.
            std::string why = std::string("no software renderer: ") + SDL_GetError();
            h.reset();
            return fail(why);
        }
        h.frames = std::make_unique<FrameRenderer>(h.renderer, MaskPath::cpu, art);
        h.art = art;
        h.engine = &e;
    }
    SDL_SetRenderTarget(h.renderer, nullptr);
    h.frames->draw(e, e.dpi());
    // SDL may queue draw calls; flushing puts them into the surface before its pixels are read.
    SDL_RenderFlush(h.renderer);
    return h.surface;
}

Result<> screenshot(Engine& e, const fs::path& png, bool keepArt) {
    auto s = renderHeadless(e);
    if (!s) return fail(s.error());
    auto written = writePng(*s, png);
    // Released only after the PNG is written, since the surface being saved goes with it.
    if (!keepArt) releaseHeadless();
    return written;
}

// ---- contact sheet -----------------------------------------------------------------------------------------------

namespace {

constexpr int kCols = 8, kCellW = 200, kThumbH = 150, kLabelH = 34, kHeaderH = 30, kPad = 6;

void fill(SDL_Surface* s, int x, int y, int w, int h, Uint32 rgb) {
    SDL_Rect r{x, y, w, h};
    // rgb is 0xRRGGBB and each cast keeps the low byte: 0x5A3E36 gives 5A, 3E and 36.
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255));
}

void label(SDL_Surface* s, const Font* f, int px, const std::string& text, int x, int y, int maxW, SDL_Color c) {
    if (!f || text.empty()) return;
    SDL_Surface* t = f->render(text, px, c.r, c.g, c.b);
    if (!t) return;
    // Text wider than maxW is cut off on the right, not shrunk.
    SDL_Rect src{0, 0, std::min(t->w, maxW), t->h};
    SDL_Rect dst{x, y, src.w, src.h};
    SDL_BlitSurface(t, &src, s, &dst);
    SDL_FreeSurface(t);
}

}  // namespace

Result<> contactSheet(const std::vector<fs::path>& assetRoots, const fs::path& png) {
    initLibraries();
    Assets assets(assetRoots);
    struct Cell { std::string collection, frame; SDL_Surface* image = nullptr; std::string problem; };
    std::vector<std::pair<std::string, std::vector<Cell>>> sections;
    for (const auto& c : assets.collections()) {
        std::vector<Cell> cells;
        for (const auto& f : assets.frames(c)) {
            Cell cell{c, f, nullptr, {}};
            Vec2 size = assets.frameSize(c, f) * 100;
            // Art is only ever shrunk, to fit 188 by 138 pixels, the cell less its padding. A size
            // of 400 by 300 gives k = min(1, 0.47, 0.46) = 0.46, so 184 by 138. Without a size k
            // stays 1 and the rasteriser is asked for 0 by 0.
            float k = 1;
            if (size.x > 0 && size.y > 0)
                k = std::min({1.0f, float(kCellW - 2 * kPad) / size.x, float(kThumbH - 2 * kPad) / size.y});
            int w = int(std::lround(size.x * k)), h = int(std::lround(size.y * k));
            auto path = assets.framePath(c, f);
            if (path) {
                auto made = rasteriseSvg(path->string(), std::max(w, 0), std::max(h, 0));
                cell.image = made ? *made : nullptr;
                cell.problem = made.error();
            }
            if (!cell.image) {
                // Still empty when the frame has no path, as nothing was rasterised.
                if (cell.problem.empty()) cell.problem = "missing";
                Log::error("sprite frame \"" + c + "/" + f + "\" cannot be drawn: " + cell.problem);
            } else if (cell.image->w > kCellW - 2 * kPad || cell.image->h > kThumbH - 2 * kPad) {
                // no size in the file: shown at its own size, cropped to the cell
                cell.problem = "no width/height";
            }
            cells.push_back(std::move(cell));
        }
        sections.emplace_back(c, std::move(cells));
    }
    if (sections.empty())
        return fail("no sprite collections found under " +
                    (assets.roots().empty() ? std::string("?") : assets.roots()[0].string()));
    // Rows are rounded up: 9 cells in 8 columns make (9 + 7) / 8 = 2 rows of 184 pixels, 398 with
    // the header.
    int height = 0;
    for (auto& [name, cells] : sections)
        height += kHeaderH + int((cells.size() + kCols - 1) / kCols) * (kThumbH + kLabelH);
    int width = kCols * kCellW;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!sheet) return fail(SDL_GetError());
    std::string font = TextCache::fontPath(assetRoots);
    // Without the font the sheet is drawn all the same, unlabelled.
    const auto type = font.empty() ? nullptr : Font::open(font).valueOr(nullptr);
    // type owns the font until the function ends; f only borrows it and may be null, which label
    // accepts.
    const Font* f = type.get();
    fill(sheet, 0, 0, width, height, 0xFAF6EE);
    int y = 0;
    for (auto& [name, cells] : sections) {
        fill(sheet, 0, y, width, kHeaderH, 0x5A3E36);
        label(sheet, f, 18, name + "  (" + std::to_string(cells.size()) + ")", 8, y + 4, width - 16,
              {255, 244, 230, 255});
        y += kHeaderH;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Cell& cell = cells[i];
            // Cell 9 falls in column 1 of row 1, so cx = 200 and cy = y + 184.
            int cx = int(i % kCols) * kCellW, cy = y + int(i / kCols) * (kThumbH + kLabelH);
            // a checkerboard behind the art shows white shapes and transparent margins
            for (int ty = 0; ty < kThumbH - 2; ty += 10)
                for (int tx = 0; tx < kCellW - 2; tx += 10)
                    fill(sheet, cx + 1 + tx, cy + 1 + ty, std::min(10, kCellW - 2 - tx), std::min(10, kThumbH - 2 - ty),
                         ((tx + ty) / 10) % 2 ? 0xDCD3C3 : 0xEDE7DB);
            if (cell.image) {
                SDL_SetSurfaceBlendMode(cell.image, SDL_BLENDMODE_BLEND);
                // Oversized art is cropped from its top left corner, then centred in the cell, so
                // it cannot spill over its neighbours.
                int iw = std::min(cell.image->w, kCellW - 2), ih = std::min(cell.image->h, kThumbH - 2);
                SDL_Rect src{0, 0, iw, ih};
                SDL_Rect dst{cx + (kCellW - iw) / 2, cy + (kThumbH - ih) / 2, iw, ih};
                SDL_BlitSurface(cell.image, &src, sheet, &dst);
            } else {
                fill(sheet, cx + 1, cy + 1, kCellW - 2, kThumbH - 2, 0xF2B8B8);
                label(sheet, f, 12, cell.problem, cx + 8, cy + kThumbH / 2 - 8, kCellW - 16, {150, 0, 0, 255});
            }
            label(sheet, f, 12, cell.collection + "/", cx + 4, cy + kThumbH + 1, kCellW - 8, {120, 100, 90, 255});
            label(sheet, f, 12, cell.frame + (cell.image && !cell.problem.empty() ? "  (" + cell.problem + ")" : ""),
                  cx + 4, cy + kThumbH + 16, kCellW - 8, {30, 20, 20, 255});
            // Every image had to be held until now, as the sheet's height is known only after the
            // first pass; each goes as soon as it is drawn.
            if (cell.image) SDL_FreeSurface(cell.image);
        }
        // Must round as the height sum above does, or the last rows would fall off the sheet.
        y += int((cells.size() + kCols - 1) / kCols) * (kThumbH + kLabelH);
    }
    auto written = writePng(sheet, png);
    SDL_FreeSurface(sheet);
    return written;
}

}  // namespace eng::sdl
