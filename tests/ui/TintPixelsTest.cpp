#include <SDL.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/TintPixels.h"

namespace {

// Every byte value in every channel, in the layouts pictures come in and one more, tinted by a
// few colours: each channel of the copy is the source's times the tint's over 255, written as
// ARGB8888, whatever the source's layout and the rows' padding, into another buffer or in place.
TEST(TintPixelsTest, EveryChannelIsTheSourceTimesTheTintOver255) {
    const int w = 256, h = 4;
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_PixelFormat* f = SDL_AllocFormat(format);
        ASSERT_NE(f, nullptr);
        // Row y holds byte x in one channel and 255 - x or x ^ 0x5A in the others.
        const int inPitch = w * 4 + 12, outPitch = w * 4 + 4;
        std::vector<Uint8> in(static_cast<size_t>(inPitch) * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Uint8 v = static_cast<Uint8>(x), u = static_cast<Uint8>(255 - x), z = static_cast<Uint8>(x ^ 0x5A);
                const Uint8 c[4] = {y == 0 ? v : u, y == 1 ? v : z, y == 2 ? v : u, y == 3 ? v : z};
                reinterpret_cast<Uint32*>(in.data() + y * inPitch)[x] = SDL_MapRGBA(f, c[0], c[1], c[2], c[3]);
            }
        for (const SDL_Color tint : {SDL_Color{255, 255, 255, 255}, SDL_Color{0xE2, 0xB2, 0x7A, 0xFF}, SDL_Color{1, 254, 128, 0x80},
                                     SDL_Color{0, 0, 0, 0}}) {
            std::vector<Uint8> out(static_cast<size_t>(outPitch) * h, 0);
            ASSERT_TRUE(engine::TintPixels(in.data(), inPitch, format, out.data(), outPitch, w, h, tint));
            // And in place, over a copy of the source.
            std::vector<Uint8> same = in;
            ASSERT_TRUE(engine::TintPixels(same.data(), inPitch, format, same.data(), inPitch, w, h, tint));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(reinterpret_cast<const Uint32*>(in.data() + y * inPitch)[x], f, &r, &g, &b, &a);
                    const Uint32 want = (a * tint.a / 255u) << 24 | (r * tint.r / 255u) << 16 | (g * tint.g / 255u) << 8 | (b * tint.b / 255u);
                    const Uint32 got = reinterpret_cast<const Uint32*>(out.data() + y * outPitch)[x];
                    ASSERT_EQ(got, want) << "row " << y << " byte " << x << " tint " << int(tint.r) << "," << int(tint.g) << "," << int(tint.b) << ","
                                         << int(tint.a);
                    ASSERT_EQ(reinterpret_cast<const Uint32*>(same.data() + y * inPitch)[x], want) << "in place, row " << y << " byte " << x;
                }
        }
        SDL_FreeFormat(f);
    }
    EXPECT_FALSE(engine::TintPixels(nullptr, 0, SDL_PIXELFORMAT_RGB565, nullptr, 0, 0, 0, {255, 255, 255, 255}));
}

}  // namespace
