#pragma once
// A surface's pixels row by row without its padding, for comparing whole frames.
#include <SDL.h>

#include <cstring>
#include <vector>

namespace testsupport {

inline std::vector<Uint32> SurfacePixels(const SDL_Surface* s) {
    std::vector<Uint32> px(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * static_cast<size_t>(s->w)], static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return px;
}

}  // namespace testsupport
