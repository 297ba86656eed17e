#pragma once
#include <SDL.h>

#include <array>
#include <vector>

namespace engine {

// Translucent fills straight into a 32-bit surface, the same pixels as SDL's blended fill at a
// fraction of its cost (SDL blends a fill one pixel at a time through its general macros; a
// dimmed backdrop over a phone-sized window took most of a frame). Each byte of a blended pixel
// depends only on that byte of the pixel below, so SDL's own result for every byte value is
// taken once per colour into tables and the fill looks them up. When every byte of the tables
// is v * m / 255 + c (SDL's own blend), the fill works that out instead, many pixels a step.
class BlendFill {
public:
    // Blends `color` over the pixels of `rect` (inside the surface) exactly as SDL_RenderFillRect
    // with SDL_BLENDMODE_BLEND would. False when the surface is not 32 bits a pixel.
    bool Fill(SDL_Surface* target, const SDL_Rect& rect, SDL_Color color);

private:
    struct Table {
        Uint32 format = 0;
        SDL_Color color{};
        std::array<std::array<Uint8, 256>, 4> bytes{};
        // Each byte's table is v * mul / 255 + add, for every v.
        bool linear = false;
        std::array<Uint8, 4> mul{}, add{};
    };
    const Table* Find(Uint32 format, SDL_Color color);
    std::vector<Table> _tables;  // the last few colours
};

}  // namespace engine
