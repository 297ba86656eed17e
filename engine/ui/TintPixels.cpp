#include "engine/ui/TintPixels.h"

#include <cstdint>

namespace engine {
namespace {

// One row into ARGB8888 (bytes B, G, R, A in memory on a little-endian machine) from a row whose
// channels sit at bytes B, G, R and A; each pixel is read whole before it is written, so the
// row may be tinted in place.
template <int B, int G, int R, int A>
void TintRow(const Uint8* in, Uint8* out, int w, SDL_Color tint) {
    const unsigned tb = tint.b, tg = tint.g, tr = tint.r, ta = tint.a;
    for (int i = 0; i < 4 * w; i += 4) {
        const unsigned b = in[i + B], g = in[i + G], r = in[i + R], a = in[i + A];
        out[i] = MulDiv255(b, tb);
        out[i + 1] = MulDiv255(g, tg);
        out[i + 2] = MulDiv255(r, tr);
        out[i + 3] = MulDiv255(a, ta);
    }
}

}  // namespace

bool TintPixels(const void* in, int inPitch, Uint32 inFormat, void* out, int outPitch, int w, int h, SDL_Color tint) {
    SDL_PixelFormat* f = SDL_AllocFormat(inFormat);
    if (!f || f->BytesPerPixel != 4) {
        if (f) SDL_FreeFormat(f);
        return false;
    }
    const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    const bool argb = little && inFormat == SDL_PIXELFORMAT_ARGB8888, abgr = little && inFormat == SDL_PIXELFORMAT_ABGR8888;
    auto channel = [](Uint32 p, Uint32 mask, Uint8 shift) { return mask ? (p & mask) >> shift : 0xFFu; };
    for (int y = 0; y < h; ++y) {
        const auto* from = static_cast<const Uint8*>(in) + static_cast<ptrdiff_t>(y) * inPitch;
        auto* to = static_cast<Uint8*>(out) + static_cast<ptrdiff_t>(y) * outPitch;
        if (argb) {
            TintRow<0, 1, 2, 3>(from, to, w, tint);
        } else if (abgr) {
            TintRow<2, 1, 0, 3>(from, to, w, tint);
        } else {
            const auto* row = reinterpret_cast<const Uint32*>(from);
            auto* dst = reinterpret_cast<Uint32*>(to);
            for (int x = 0; x < w; ++x) {
                const Uint32 p = row[x];
                const Uint32 a = channel(p, f->Amask, f->Ashift) * tint.a / 255, r = channel(p, f->Rmask, f->Rshift) * tint.r / 255,
                             g = channel(p, f->Gmask, f->Gshift) * tint.g / 255, b = channel(p, f->Bmask, f->Bshift) * tint.b / 255;
                dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    SDL_FreeFormat(f);
    return true;
}

}  // namespace engine
