#pragma once
// SvgRaster: SVG bytes to pixels, with SDL_image's rasteriser (nanosvg, which keeps nothing
// between calls, so this runs on any thread).
//
// What it does: rasterises a sprite so that it covers the size asked for and stretches it once
// to exactly that size, rasterises a white shape, and finds whether a surface is opaque. The
// main thread and the picture worker call the same functions, so a picture made either way has
// the same pixels. Depends on: SDL2, SDL2_image, Image's shapes.
#include <SDL.h>

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"

namespace engine::svg {

// Whether a file or location names an SVG (".svg", any case).
bool IsSvgName(const std::string& name);
// The SVG at w x h (0: from the other side and the picture's aspect); null if it cannot be read.
SDL_Surface* Rasterise(const std::string& bytes, int w, int h);
// The cores this process may run on (1 without threads).
int Cores();
// A large picture (a window-sized background) that covers exactly w x h, rasterised as bands of
// rows, on up to `threads` threads at once (the caller's among them), and joined; null when it
// is small, or its root's size and view box do not allow an exact cut (then it is rasterised
// whole). The cut is the same whatever the threads, so the pixels are too.
SDL_Surface* RasteriseInBands(const std::string& bytes, int w, int h, int threads);
// A sprite at exactly w x h: rasterised to cover that size, aspect kept, then stretched once.
// aspect: the picture's width / height, or <= 0 when not known yet (then found here, and set).
// threads: as RasteriseInBands, for a large one.
SDL_Surface* RasteriseSprite(const std::string& bytes, int w, int h, float& aspect, int threads = 1);
// The SVG of a white shape in the node's own units.
std::string ShapeSource(Image::Shape shape, Vec2 size, float radius);
// A white shape's SVG at exactly w x h.
SDL_Surface* RasteriseShape(const std::string& bytes, int w, int h);
// Stretches a surface to exactly w x h with a linear filter (as a scaled copy draws it); frees
// the surface it replaces, or gives back the original when it cannot.
SDL_Surface* StretchTo(SDL_Surface* s, int w, int h);
// Every pixel fully covers (read in place, no converted copy of a 32-bit surface).
bool AllOpaque(SDL_Surface* s);

}  // namespace engine::svg
