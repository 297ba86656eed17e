#pragma once
// Damage: what of the window a frame must paint, from the last frame's draw list and this one's.
//
// What it does: draws that are the same, in the same order, paint the same pixels, so only the
// draws that differ (their old and new places) make the damage rectangle; a draw that must be
// painted whole grows it to all of itself. Occlusion: draws under the topmost opaque cover of
// the damage are not painted, and the clear is needed only when nothing covers it. Draws only
// added on top of an unchanged frame are painted over the picture already there; added on top
// of a frame that changed below them (a panel coming up as the button that opened it lets go),
// the change is painted in full and the rest of the added draws' area over the picture already
// there. A pure function of the two lists.
// Options: the Target, what the window keeps between frames. Depends on: DrawList.
#include <array>
#include <cstddef>

#include "engine/ui/DrawList.h"

namespace engine {

struct Damage {
    SDL_Rect rect{};          // pixels to paint (empty: nothing changed, nothing to paint)
    size_t firstVisible = 0;  // items before it are hidden (under a cover or already there)
    bool clear = false;       // the rectangle is cleared before painting
    // Beside the rectangle, areas where only the draws from their firstVisible up are painted,
    // over the picture already there (draws added on top of a frame that changed below them).
    // Disjoint, and apart from the rectangle.
    struct Over {
        SDL_Rect rect{};
        size_t firstVisible = 0;
    };
    std::array<Over, 4> over{};
    size_t overs = 0;
    bool Empty() const { return rect::Empty(rect); }
    // All the pixels painted.
    SDL_Rect Bounds() const;
};

enum class DamageTarget {
    Keeps,     // keeps the last picture pixel for pixel: only the damage is painted
    Repaints,  // presents a fresh buffer: any change repaints the whole window
    Lost,      // the last picture is gone (a new target): the whole window is painted
};

Damage ComputeDamage(const DrawList& last, const DrawList& now, DamageTarget target);

}  // namespace engine
