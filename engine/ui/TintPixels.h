#pragma once
#include <SDL.h>

namespace engine {

// v * t / 255 for bytes, exactly, without a division (so that loops over pixels vectorise).
inline Uint8 MulDiv255(unsigned v, unsigned t) {
    const unsigned x = v * t;
    return static_cast<Uint8>((x + 1 + (x >> 8)) >> 8);
}

// The pixels of a tinted copy: each 8-bit channel of a 32-bit picture multiplied by the tint's
// (c * t / 255, as SDL's colour modulation), written as ARGB8888. The layouts pictures come in
// (ARGB from the font renderer, ABGR from the SVG rasteriser) go byte by byte, many pixels a
// step; any other 32-bit layout a pixel at a time. `out` may be `in` (tinted in place). False
// when the format is not 32 bits a pixel.
bool TintPixels(const void* in, int inPitch, Uint32 inFormat, void* out, int outPitch, int w, int h, SDL_Color tint);

}  // namespace engine
