#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/SvgRaster.h"

namespace {

// A background of the game's kind, with shapes across the rows where the bands meet.
std::string Background(const std::string& root) {
    return root +
           "<defs><linearGradient id='sky' x1='0%' y1='0%' x2='0%' y2='100%'><stop offset='0' stop-color='#FFE4B8'/>"
           "<stop offset='1' stop-color='#FFF8EC'/></linearGradient></defs>"
           "<rect width='1440' height='3168' fill='url(#sky)'/>"
           "<circle cx='700' cy='792' r='300' fill='#FFD59A' fill-opacity='0.55'/>"
           "<circle cx='300' cy='1584' r='181.3' fill='#7FC8F8'/>"
           "<path d='M0 2376 C300 2300 520 2440 760 2380 L1440 2300 L1440 3168 L0 3168 Z' fill='#FFB968'/></svg>";
}

SDL_Surface* Whole(const std::string& bytes, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

// What two RGBA pictures draw: colours weighted by their alpha (the colour of a transparent
// pixel is the rasteriser's guess from its neighbours, and never shows).
struct Difference {
    double mean = 0;
    int max = 0;
    double over1 = 0;  // the share of channel values that differ by more than a level
};
Difference Compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    long long sum = 0, n = 0, over = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; ++x, ++n) {
            const int p = x - x % 4 + 3;
            const int va = x % 4 == 3 ? ra[x] : ra[x] * ra[p] / 255, vb = x % 4 == 3 ? rb[x] : rb[x] * rb[p] / 255;
            const int v = std::abs(va - vb);
            sum += v;
            over += v > 1;
            d.max = std::max(d.max, v);
        }
    }
    d.mean = static_cast<double>(sum) / static_cast<double>(n);
    d.over1 = static_cast<double>(over) / static_cast<double>(n);
    return d;
}

// A window-sized picture cut into bands of rows and joined is the picture rasterised whole, at
// exactly the size asked, for each way of writing its root: the same but for a few edge pixels
// where the bands meet (one in ten thousand values more than a level apart, a few levels at
// most); the cut does not depend on how many threads made it.
TEST(SvgRasterTest, ABandedPictureIsThePictureWhole) {
    const char* roots[] = {
        "<svg xmlns='http://www.w3.org/2000/svg' width='1440' height='3168' viewBox='0 0 1440 3168'>",
        "<?xml version=\"1.0\"?>\n<svg\n  xmlns=\"http://www.w3.org/2000/svg\"\n  viewBox=\"0,0,1440,3168\" width=\"1440px\" height=\"3168px\">",
        "<svg xmlns='http://www.w3.org/2000/svg' width='1440' height='3168'>",
        "<svg xmlns='http://www.w3.org/2000/svg' width='720' height='1584' viewBox='0 0 1440 3168'>",
    };
    for (const char* root : roots) {
        SCOPED_TRACE(root);
        const std::string bytes = Background(root);
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{720, 1584}, {1080, 2376}}) {
            SDL_Surface* banded = engine::svg::RasteriseInBands(bytes, w, h, 4);
            ASSERT_NE(banded, nullptr) << w << "x" << h;
            SDL_Surface* whole = Whole(bytes, w, h);
            ASSERT_NE(whole, nullptr);
            ASSERT_EQ(banded->w, w);
            ASSERT_EQ(banded->h, h);
            ASSERT_EQ(banded->format->format, whole->format->format);
            const Difference d = Compare(banded, whole);
            EXPECT_LE(d.max, 16) << w << "x" << h;
            EXPECT_LT(d.over1, 1e-4) << w << "x" << h;
            EXPECT_LT(d.mean, 0.001) << w << "x" << h;
            SDL_Surface* alone = engine::svg::RasteriseInBands(bytes, w, h, 1);
            ASSERT_NE(alone, nullptr);
            EXPECT_EQ(Compare(banded, alone).max, 0) << "one thread cut it otherwise";
            SDL_FreeSurface(alone);
            SDL_FreeSurface(whole);
            SDL_FreeSurface(banded);
        }
    }
}

// What cannot be cut exactly is not banded (rasterised whole instead), and a sprite made of it
// is still the picture.
TEST(SvgRasterTest, WhatCannotBeCutExactlyIsRasterisedWhole) {
    const std::string plain = "<svg xmlns='http://www.w3.org/2000/svg' width='1440' height='3168' viewBox='0 0 1440 3168'>";
    const struct {
        const char* what;
        std::string bytes;
        int w, h;
    } cases[] = {
        {"small", Background(plain), 360, 792},
        {"another shape than the picture's", Background(plain), 1080, 1080},
        {"a size in percent", Background("<svg xmlns='http://www.w3.org/2000/svg' width='100%' height='3168' viewBox='0 0 1440 3168'>"), 1080, 2376},
        {"its own aspect rule", Background("<svg xmlns='http://www.w3.org/2000/svg' width='1440' height='3168' viewBox='0 0 1440 3168' preserveAspectRatio='none'>"),
         1080, 2376},
        {"a view box of another shape", Background("<svg xmlns='http://www.w3.org/2000/svg' width='1440' height='3168' viewBox='0 0 1440 1440'>"), 1080, 2376},
        {"a root in a comment first", "<!-- <svg width='10' height='22'> -->" + Background(plain), 1080, 2376},
        {"no size", Background("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1440 3168'>"), 1080, 2376},
        {"not closed", "<svg width='1440' height='3168' viewBox='0 0 1440 3168'", 1080, 2376},
        {"a NUL byte in the root", Background(std::string("<svg xmlns='http://www.w3.org/2000/svg'\0 width='1440' height='3168'>", 68)), 1080, 2376},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::svg::RasteriseInBands(c.bytes, c.w, c.h, 4), nullptr);
    }
    float aspect = 0;
    SDL_Surface* s = engine::svg::RasteriseSprite(cases[4].bytes, 1080, 2376, aspect, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1080);
    EXPECT_EQ(s->h, 2376);
    SDL_FreeSurface(s);
}

}  // namespace
