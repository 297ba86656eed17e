#include "engine/ui/SvgRaster.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

namespace engine::svg {

SDL_Surface* Rasterise(const std::string& bytes, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

// The raster of a picture at its design size is exactly w x h pixels: drawn there on whole
// pixels it is a plain copy, which a repaint may cut to the damage. The rasteriser keeps the
// picture's aspect, so it is stretched once here as a scaled copy would stretch it every frame
// (the same linear filter).
SDL_Surface* StretchTo(SDL_Surface* s, int w, int h) {
    if (!s || w <= 0 || h <= 0 || (s->w == w && s->h == h)) return s;
    SDL_Surface* src = s->format->BytesPerPixel == 4 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format);
    if (out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    if (src != s) SDL_FreeSurface(src);
    if (!out) return s;
    SDL_FreeSurface(s);
    return out;
}

SDL_Surface* RasteriseSprite(const std::string& bytes, int w, int h, float& aspect) {
    // Rasterised so that the picture covers w x h; then stretched onto it.
    const bool byWidth = aspect <= 0.0f || static_cast<float>(w) / static_cast<float>(h) >= aspect;
    SDL_Surface* surface = Rasterise(bytes, byWidth ? w : 0, byWidth ? 0 : h);
    if (surface && aspect <= 0.0f && surface->h > 0) {
        aspect = static_cast<float>(surface->w) / static_cast<float>(surface->h);
        if (surface->h < h) {
            SDL_FreeSurface(surface);
            surface = Rasterise(bytes, 0, h);
        }
    }
    return surface ? StretchTo(surface, w, h) : nullptr;
}

std::string ShapeSource(Image::Shape shape, Vec2 size, float radius) {
    char buf[512];
    if (shape == Image::Shape::Circle) {
        std::snprintf(buf, sizeof buf,
                      "<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' viewBox='0 0 %g %g'>"
                      "<ellipse cx='%g' cy='%g' rx='%g' ry='%g' fill='#ffffff'/></svg>",
                      size.x, size.y, size.x, size.y, size.x / 2, size.y / 2, size.x / 2, size.y / 2);
    } else {
        const float r = std::clamp(radius, 0.0f, std::min(size.x, size.y) / 2);
        std::snprintf(buf, sizeof buf,
                      "<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g' viewBox='0 0 %g %g'>"
                      "<rect x='0' y='0' width='%g' height='%g' rx='%g' ry='%g' fill='#ffffff'/></svg>",
                      size.x, size.y, size.x, size.y, size.x, size.y, r, r);
    }
    return buf;
}

SDL_Surface* RasteriseShape(const std::string& bytes, int w, int h) {
    // The SVG's aspect is the node's, so the width alone fixes the size.
    return StretchTo(Rasterise(bytes, w, 0), w, h);
}

bool AllOpaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (!f->Amask) return true;
    // Read in place: a converted copy of a window-sized picture would be another 10 MB.
    const bool direct = f->BytesPerPixel == 4;
    SDL_Surface* px = direct ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!px) return false;
    const Uint32 mask = px->format->Amask;
    bool opaque = true;
    for (int y = 0; y < px->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(px->pixels) + y * px->pitch);
        for (int x = 0; x < px->w; ++x)
            if ((row[x] & mask) != mask) {
                opaque = false;
                break;
            }
    }
    if (px != s) SDL_FreeSurface(px);
    return opaque;
}

}  // namespace engine::svg
