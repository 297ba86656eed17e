#pragma once
// Damage: what of the window a frame must paint, from the last frame's draw list and this one's.
//
// What it does: draws that are the same, in the same order, paint the same pixels, so only the
// draws that differ (their old and new places) make the damage rectangle; a draw that must be
// painted whole grows it to all of itself. Occlusion: draws under the topmost opaque cover of
// the damage are not painted, and the clear is needed only when nothing covers it. Draws only
// added on top of an unchanged frame are painted over the picture already there. A pure
// function of the two lists.
// Options: the Target, what the window keeps between frames. Depends on: DrawList.
#include <cstddef>

#include "engine/ui/DrawList.h"

namespace engine {

struct Damage {
    SDL_Rect rect{};          // pixels to paint (empty: nothing changed, nothing to paint)
    size_t firstVisible = 0;  // items before it are hidden (under a cover or already there)
    bool clear = false;       // the rectangle is cleared before painting
    bool Empty() const { return rect::Empty(rect); }
};

enum class DamageTarget {
    Keeps,     // keeps the last picture pixel for pixel: only the damage is painted
    Repaints,  // presents a fresh buffer: any change repaints the whole window
    Lost,      // the last picture is gone (a new target): the whole window is painted
};

Damage ComputeDamage(const DrawList& last, const DrawList& now, DamageTarget target);

}  // namespace engine
