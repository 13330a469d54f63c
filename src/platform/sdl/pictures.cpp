// Photos: the frame drawn off screen by the software renderer at a fixed size, PNG-encoded in memory.
#include <SDL.h>
#include <SDL_image.h>

#include "platform/services/files.h"
#include "platform/scene/object.h"
#include "platform/sdl/png.h"
#include "platform/sdl/render.h"
#include "platform/sdl/sdl_app.h"

namespace fs = std::filesystem;

namespace eng::sdl {

namespace {

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* p) : s(p) {}
    ~Surface() { if (s) SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

SDL_Surface* shrink(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

class SdlPictureTaker : public PictureTaker {
public:
    std::optional<Picture> take(Engine& e, const std::function<bool(const Object&)>& include,
                                std::string& error) override {
        initLibraries();
        Surface target(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_Renderer* r = target.s ? SDL_CreateSoftwareRenderer(target.s) : nullptr;
        if (!r) {
            error = std::string("no renderer for the picture: ") + SDL_GetError();
            return std::nullopt;
        }
        Camera cam;
        cam.setScreen(kWidth, kHeight);
        {
            // One picture: its own renderer, only the art it draws, gone when it is done.
            FrameRenderer frames(r, MaskPath::cpu);
            frames.draw(e, 160, FrameRenderer::View{&cam, include, false, false});
            SDL_RenderFlush(r);
        }
        SDL_DestroyRenderer(r);
        Picture p;
        p.width = kWidth;
        p.height = kHeight;
        auto png = encodePng(target.s);
        if (!png) {
            error = png.error();
            return std::nullopt;
        }
        p.png = std::move(*png);
        Surface small(shrink(target.s, kThumbWidth, kThumbHeight));
        if (small.s) {
            // A picture without its thumbnail is still a picture.
            if (auto t = encodePng(small.s)) p.thumbnail = std::move(*t);
            else error = t.error();
        }
        return p;
    }

    std::optional<std::vector<std::uint8_t>> thumbnail(const fs::path& png, std::string& error) override {
        initLibraries();
        // Only what the game could have written is decoded: the header says how big it would be.
        std::string why;
        auto size = pngSize(png, why);
        if (size)
            if (auto big = tooLarge(*size, kWidth, kHeight)) why = *big;
        if (!why.empty()) {
            error = png.string() + ": " + why;
            return std::nullopt;
        }
        auto bytes = readFileSafely(png, readLimit::art);
        if (!bytes) {
            error = png.string() + ": " + bytes.error();
            return std::nullopt;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
        Surface raw(rw ? IMG_Load_RW(rw, 1) : nullptr);
        if (!raw.s) {
            error = png.string() + ": not a readable PNG: " + IMG_GetError();
            return std::nullopt;
        }
        Surface argb(SDL_ConvertSurfaceFormat(raw.s, SDL_PIXELFORMAT_ARGB8888, 0));
        Surface small(argb.s ? shrink(argb.s, kThumbWidth, kThumbHeight) : nullptr);
        if (!small.s) {
            error = SDL_GetError();
            return std::nullopt;
        }
        auto encoded = encodePng(small.s);
        if (!encoded) error = encoded.error();
        return std::move(encoded).take();
    }
};

}  // namespace

std::unique_ptr<PictureTaker> makePictureTaker() { return std::make_unique<SdlPictureTaker>(); }

}  // namespace eng::sdl
