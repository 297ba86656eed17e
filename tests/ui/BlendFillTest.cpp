// Translucent fills blended by table give exactly SDL's blended fill, on pictures of random
// pixels, for several colours, surface formats, rectangles and clips.
#include <SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/BlendFill.h"

namespace {

// Owns both surfaces until the end of the loop body. SDL_FreeSurface takes null, so leaving early
// after a failed creation still cleans up. A copy would free the same surfaces twice.
struct Surfaces {
    SDL_Surface* sdl = nullptr;
    SDL_Surface* ours = nullptr;
    ~Surfaces() {
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(ours);
    }
};

// Compares row by row over w * 4 bytes (97 * 4 = 388 here), because the bytes between the end of a
// row and the pitch are not picture. Both surfaces must have the same size and four bytes a pixel.
bool Equal(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch, static_cast<const Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

TEST(BlendFillTest, SameBytesAsSdlsBlendedFill) {
    // A fixed seed gives the same pixels and rectangles on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // RGB888 carries no alpha, but its fourth byte is compared as well.
    const Uint32 formats[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ABGR8888};
    // Alpha 1 and 254 sit next to the ends of the range; 0xA6 is 166.
    const SDL_Color colours[] = {{0x3A, 0x24, 0x14, 0xA6}, {255, 255, 255, 1}, {0, 0, 0, 254}, {12, 200, 90, 128}};
    for (Uint32 format : formats) {
        Surfaces s;
        s.sdl = SDL_CreateRGBSurfaceWithFormat(0, 97, 61, 32, format);
        s.ours = SDL_CreateRGBSurfaceWithFormat(0, 97, 61, 32, format);
        ASSERT_TRUE(s.sdl && s.ours);
        for (int y = 0; y < s.sdl->h; ++y)
            for (int x = 0; x < s.sdl->w; ++x) {
                // One draw feeds both surfaces, so they start out identical.
                const Uint32 v = static_cast<Uint32>(random());
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.sdl->pixels) + y * s.sdl->pitch)[x] = v;
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.ours->pixels) + y * s.ours->pitch)[x] = v;
            }
        // Draws straight into the pixels of s.sdl, so it has to be destroyed before s frees that
        // surface.
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s.sdl);
        ASSERT_TRUE(r);
        // One object serves all four colours of a format, so going from one colour to the next is
        // tested too.
        engine::BlendFill blend;
        // Fills over fills: each blends over what the ones before left.
        for (const SDL_Color& c : colours) {
            // x is 0 to 39 and the width 20 to 76, so the right edge can reach 115 on a surface 97
            // wide; the bottom can reach 69 of 61. Some rectangles may therefore need clipping.
            const SDL_Rect rect{static_cast<int>(random() % 40), static_cast<int>(random() % 30), 20 + static_cast<int>(random() % 57),
                                10 + static_cast<int>(random() % 31)};
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(r, &rect);
            // SDL may hold draws back in a batch; without the flush the comparison could read
            // pixels from before the fill.
            SDL_RenderFlush(r);
            SDL_Rect inside;
            const SDL_Rect all{0, 0, s.ours->w, s.ours->h};
            // SDL clips its own fill, while Fill is handed the part already cut to the surface.
            // That part is not empty, as x and y start inside.
            SDL_IntersectRect(&rect, &all, &inside);
            ASSERT_TRUE(blend.Fill(s.ours, inside, c));
            EXPECT_TRUE(Equal(s.sdl, s.ours)) << "format " << SDL_GetPixelFormatName(format) << ", colour alpha " << int{c.a};
        }
        SDL_DestroyRenderer(r);
    }
}

}  // namespace

#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"

namespace {

// Translucent fills at fractional places and sizes, some cut by a mask, over a sprite: the
// window blended by table equals the window drawn by SDL alone.
class BlendFillSceneTest : public uitest::UiTest {};

// Renders the same scene twice, first with the table and then without it, and compares the whole
// buffers.
TEST_F(BlendFillSceneTest, FillsLandOnTheSamePixelsAsSdlsOwn) {
    Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
    Add(_canvas, "Star", {-300, 900}, {333, 333})->AddComponent<engine::Image>()->SetSprite("star.svg");
    Add(_canvas, "Dim", {0.3f, -184.7f}, {1440, 2800})->AddComponent<engine::Image>()->SetColor({0.23f, 0.14f, 0.08f, 0.65f});
    // Spans x from -721.25 to -717.95, so it crosses the background's left edge at -720.
    Add(_canvas, "Edge", {-719.6f, 1583.2f}, {3.3f, 2.6f})->AddComponent<engine::Image>()->SetColor({0.1f, 0.5f, 0.9f, 0.4f});
    Add(_canvas, "Thin", {100.45f, 300.55f}, {0.9f, 400.2f})->AddComponent<engine::Image>()->SetColor({0.9f, 0.1f, 0.1f, 0.7f});
    engine::Node* window = Add(_canvas, "Window", {-250.5f, 333.3f}, {501, 377});
    window->AddComponent<engine::Mask>();
    // Larger than its window of 501 by 377, so the mask cuts it.
    Add(window, "Inside", {120.2f, 40.9f}, {700, 500})->AddComponent<engine::Image>()->SetColor({0.2f, 0.6f, 0.9f, 0.5f});
    // Spans x from 700 to 1100, so only a strip of 20 units lies over the background.
    Add(_canvas, "Off", {900, 0}, {400, 400})->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.5f});
    _platform->Render();
    SDL_Surface* s = _platform->Surface();
    std::vector<Uint8> fast(static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
    // A copy is needed because the second render writes into the surface again.
    std::memcpy(fast.data(), s->pixels, fast.size());
    _platform->GetRenderer().SetTarget(nullptr);  // SDL blends every fill itself
    // Nothing in the scene has changed, so without this the second Render could leave the first
    // picture standing.
    _platform->GetRenderer().Invalidate();
    _platform->Render();
    EXPECT_EQ(std::memcmp(fast.data(), s->pixels, fast.size()), 0);
}

}  // namespace
