// PNG encoding of the game's pictures, in memory or written through the safe writer.
#include "platform/sdl/png.h"

#include "platform/services/files.h"

#include <SDL.h>


#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <png.h>
#endif

namespace fs = std::filesystem;

namespace eng::sdl {

namespace {

#ifndef __EMSCRIPTEN__
// The game's pictures are flat colours and soft shapes: unfiltered rows at a low deflate level come out about as
// small as the library's defaults (within a tenth) in a quarter of the time, and a session takes dozens.
constexpr int kDeflateLevel = 3;

// Only plain data between setjmp and the library's longjmp on an error.
bool encodeRows(SDL_Surface* s, std::vector<std::uint8_t>* out, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = "cannot encode the picture: out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "cannot encode the picture";
        return false;
    }
    png_set_write_fn(
        png, out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(s->w), png_uint_32(s->h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kDeflateLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // ARGB8888 pixels as bytes: B G R A on a little-endian machine, A R G B on a big-endian one.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) png_set_bgr(png);
    else png_set_swap_alpha(png);
    for (int y = 0; y < s->h; ++y) png_write_row(png, static_cast<png_bytep>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
#endif

}  // namespace

Result<std::vector<std::uint8_t>> encodePng(SDL_Surface* s) {
    if (!s || s->w <= 0 || s->h <= 0) return fail("cannot encode the picture: it has no pixels");
    std::vector<std::uint8_t> out;
#ifdef __EMSCRIPTEN__
    // The browser's image library writes PNG itself; its size and speed are not this build's concern.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return fail(SDL_GetError());
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* c) -> Sint64 {
        return Sint64(static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* c, Sint64, int whence) -> Sint64 {
        auto* v = static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1);
        return whence == RW_SEEK_CUR || whence == RW_SEEK_END ? Sint64(v->size()) : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        auto* v = static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1);
        const auto* b = static_cast<const std::uint8_t*>(p);
        v->insert(v->end(), b, b + size * n);
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    if (IMG_SavePNG_RW(s, rw, 1) != 0) return fail(std::string("cannot encode the picture: ") + IMG_GetError());
#else
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return fail(std::string("cannot encode the picture: ") + SDL_GetError());
    const bool locked = SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) == 0;
    std::string why;
    const bool ok = encodeRows(argb, &out, &why);
    if (locked) SDL_UnlockSurface(argb);
    if (argb != s) SDL_FreeSurface(argb);
    if (!ok) return fail(why);
#endif
    return out;
}

Result<> writePng(SDL_Surface* s, const fs::path& png) {
    auto bytes = encodePng(s);
    if (!bytes) return fail(bytes.error());
    // The safe writer: a temporary file renamed over the picture, so a link waiting under its name is replaced,
    // never followed, and a full disk leaves no broken picture behind.
    auto written = writeFileAtomically(png, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!written) return fail(written.error());
    return ok();
}

}  // namespace eng::sdl
