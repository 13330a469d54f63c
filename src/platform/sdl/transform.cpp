// Scaling, turning and tinting a surface on the CPU: bilinear, premultiplied while filtering.
#include "platform/sdl/transform.h"

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/base/core.h"

namespace eng::sdl {

SDL_Surface* transformSurface(SDL_Surface* src, int dw, int dh, float angleDeg, bool flipX, bool flipY,
                              const std::uint8_t tint[4]) {
    if (!src || dw <= 0 || dh <= 0) return nullptr;
    const double a = double(angleDeg) * std::numbers::pi / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    // At 180 degrees the sine is practically 0, so the size stays dw x dh and the negative cosine
    // alone turns the picture.
    const bool turned = std::fabs(s) > 1e-6f;
    // The turned frame's bounding box, with two pixels to spare for the filtered edge. 100 x 50 at
    // 45 degrees needs 106.07, so 107 + 2 = 109, and the parity step below makes it 110.
    int ow = turned ? int(std::ceil(std::fabs(float(dw) * c) + std::fabs(float(dh) * s))) + 2 : dw;
    int oh = turned ? int(std::ceil(std::fabs(float(dw) * s) + std::fabs(float(dh) * c))) + 2 : dh;
    // keep the centre on a pixel grid position of the same parity as the frame, so unturned frames stay crisp
    if (turned) { ow += (ow - dw) & 1; oh += (oh - dh) & 1; }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    // Reordered from rgba to alpha first, to match `acc` below.
    const float tk[4] = {float(tint[3]) / 255, float(tint[0]) / 255, float(tint[1]) / 255, float(tint[2]) / 255};
    const int sw = src->w, sh = src->h;
    const float kx = float(sw) / float(dw), ky = float(sh) / float(dh);
    const auto* sp = static_cast<const Uint8*>(src->pixels);
    // Outside the source everything is transparent, so the picture's border fades out instead of
    // repeating its last pixels.
    auto texel = [&](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= sw || y >= sh) return 0;
        return reinterpret_cast<const Uint32*>(sp + std::size_t(y) * std::size_t(src->pitch))[x];
    };
    // Each call writes only its own rows and just reads the source, so separate bands can run at
    // once without a lock.
    auto rows = [&](int fromRow, int toRow) {
        for (int oy = fromRow; oy < toRow; ++oy) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + std::size_t(oy) * std::size_t(out->pitch));
            for (int ox = 0; ox < ow; ++ox) {
                float X = float(ox) + 0.5f - float(ow) / 2, Y = float(oy) + 0.5f - float(oh) / 2;
                // screen rotation is clockwise by angleDeg (y down): undo it, then the mirror
                float x = X * c + Y * s, y = -X * s + Y * c;
                if (flipX) x = -x;
                if (flipY) y = -y;
                // The half pixels line up pixel centres: unturned at the same size, column 0 gives
                // x = -dw/2 + 0.5 and u = 0, exactly texel 0, with no blur.
                float u = (x + float(dw) / 2) * kx - 0.5f, v = (y + float(dh) / 2) * ky - 0.5f;
                // None of the four texels could add anything here; the pixel keeps the transparent
                // 0 it was filled with.
                if (u <= -1 || v <= -1 || u >= float(sw) || v >= float(sh)) continue;
                int x0 = int(std::floor(u)), y0 = int(std::floor(v));
                float fx = u - float(x0), fy = v - float(y0);
                float acc[4] = {0, 0, 0, 0};
                // Colour is weighted by alpha, so clear texels bring none: half opaque white and
                // half clear black gives white at alpha 127.5, not grey.
                auto add = [&](Uint32 p, float w) {
                    float al = float(p >> 24) * w;
                    acc[0] += al;
                    acc[1] += float((p >> 16) & 255) * al;
                    acc[2] += float((p >> 8) & 255) * al;
                    acc[3] += float(p & 255) * al;
                };
                add(texel(x0, y0), (1 - fx) * (1 - fy));
                add(texel(x0 + 1, y0), fx * (1 - fy));
                add(texel(x0, y0 + 1), (1 - fx) * fy);
                add(texel(x0 + 1, y0 + 1), fx * fy);
                // Also keeps the division by acc[0] below away from zero.
                if (acc[0] < 0.5f) continue;
                // Dividing by the summed alpha makes the colour straight again before the tint;
                // 0.5 rounds to the nearest step.
                auto ch = [&](float v, int k) { return Uint32(std::min(255.0f, v / acc[0] * tk[k] + 0.5f)); };
                Uint32 al = Uint32(std::min(255.0f, acc[0] * tk[0] + 0.5f));
                if (al == 0) continue;
                row[ox] = (al << 24) | (ch(acc[1], 1) << 16) | (ch(acc[2], 2) << 8) | ch(acc[3], 3);
            }
        }
    };
    // A big copy (a large sprite drawn scaled, in the frame its scene is entered) is made on several threads.
    constexpr int kPixelsPerThread = 64 * 1024;
    // 300 x 300 pixels give 1 and stay on this thread; 512 x 512 give 4. hardware_concurrency()
    // may return 0, hence the inner max.
    unsigned n = kHelperThreads ? std::min<unsigned>({4u, std::max(1u, std::thread::hardware_concurrency()),
                                                      unsigned(std::size_t(ow) * std::size_t(oh) / kPixelsPerThread)})
                                : 1u;
    if (n <= 1) {
        rows(0, oh);
        return out;
    }
    std::vector<std::thread> helpers;
    // A band ends where the next begins, by the same formula: 10 rows on 3 threads split as 0-3,
    // 3-6 and 6-10.
    for (unsigned i = 1; i < n; ++i) helpers.emplace_back(rows, int(std::size_t(oh) * i / n), int(std::size_t(oh) * (i + 1) / n));
    rows(0, int(std::size_t(oh) / n));
    // The helpers use this call's locals by reference, so they must finish before it returns.
    for (auto& t : helpers) t.join();
    return out;
}

}  // namespace eng::sdl
