#pragma once
// ReplaySdl: paints a draw list with one SDL renderer.
//
// What it does: clears the damage rectangle when nothing covers it, then paints the items from
// the damage's first visible one up that reach the rectangle, each under its clip, and in each
// of the damage's overs the items from that over's first visible one up. SDL clips to
// rectangles only: the items under a circle mask are painted once per pixel row, each row
// clipped to the ellipse's span on it (the rows are disjoint, so every pixel blends once).
// Opaque copies and fills skip blending; translucent straight fills on a software target are
// blended by BlendFill straight into its surface.
// Options: ReplayTarget. Depends on: SDL2, DrawList, Damage, TextureCache, BlendFill.
#include <SDL.h>

#include "engine/ui/Damage.h"
#include "engine/ui/DrawList.h"

namespace engine {

class BlendFill;
class TextureCache;

struct ReplayTarget {
    // The pixels a software renderer draws into, for translucent fills (null: SDL blends them).
    SDL_Surface* surface = nullptr;
    BlendFill* blend = nullptr;
};

// Paints the list's damage; the count of items left out (outside it or hidden).
int ReplaySdl(const DrawList& list, const Damage& damage, TextureCache& cache, SDL_Renderer* renderer, ReplayTarget target = {});

}  // namespace engine
