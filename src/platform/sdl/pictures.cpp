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

// Frees its surface on every return path; null is allowed. Copying is ruled out because two owners
// would free the same surface.
struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* p) : s(p) {}
    ~Surface() { if (s) SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// The source must be ARGB8888 already, as SDL's linear stretch wants both surfaces in one 32-bit
// format. Returns null on failure; otherwise the caller owns the result.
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
    Result<Picture> take(Engine& e, const std::function<bool(const Object&)>& include) override {
        initLibraries();
        Surface target(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_Renderer* r = target.s ? SDL_CreateSoftwareRenderer(target.s) : nullptr;
        if (!r) return fail(std::string("no renderer for the picture: ") + SDL_GetError());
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
        if (!png) return fail(png.error());
        p.png = std::move(*png);
        // Without a thumbnail the photo is still kept: the gallery makes one from it.
        Surface small(shrink(target.s, kThumbWidth, kThumbHeight));
        if (small.s)
            if (auto t = encodePng(small.s)) p.thumbnail = std::move(*t);
        return p;
    }

    Result<std::vector<std::uint8_t>> thumbnail(const fs::path& png) override {
        initLibraries();
        // Only what the game could have written is decoded: the header says how big it would be.
        auto size = pngSize(png);
        std::string why = size ? tooLarge(*size, kWidth, kHeight).value_or("") : size.error();
        if (!why.empty()) return fail(png.string() + ": " + why);
        auto bytes = readFileSafely(png, readLimit::art);
        if (!bytes) return fail(png.string() + ": " + bytes.error());
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
        Surface raw(rw ? IMG_Load_RW(rw, 1) : nullptr);
        if (!raw.s) return fail(png.string() + ": not a readable PNG: " + IMG_GetError());
        Surface argb(SDL_ConvertSurfaceFormat(raw.s, SDL_PIXELFORMAT_ARGB8888, 0));
        Surface small(argb.s ? shrink(argb.s, kThumbWidth, kThumbHeight) : nullptr);
        if (!small.s) return fail(SDL_GetError());
        auto encoded = encodePng(small.s);
        if (!encoded) return fail(encoded.error());
        return std::move(*encoded);
    }
};

}  // namespace

std::unique_ptr<PictureTaker> makePictureTaker() { return std::make_unique<SdlPictureTaker>(); }

}  // namespace eng::sdl
