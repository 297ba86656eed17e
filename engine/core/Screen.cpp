/*
 * Converts between window pixels and canvas units with one scale for both axes, keeping the canvas
 * centred in the window. The pointer functions add only a vertical flip on top of the screen ones,
 * and ScreenRect converts the box found by WorldBounds.
 */
#include "engine/core/Screen.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

void Screen::SetSize(int width, int height) {
    // A zero-sized window (minimised) would make every mapping divide by zero.
    State().width = std::max(1, width);
    State().height = std::max(1, height);
}

float Screen::Scale() {
    // The smaller ratio wins so the whole reference fits: a 1440 x 1584 window gives 0.5, leaving
    // 360 pixels free on each side.
    return std::min(static_cast<float>(Width()) / kReferenceWidth, static_cast<float>(Height()) / kReferenceHeight);
}

float Screen::CanvasUnitsPerPixel() {
    const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
    // Divide the reference by the limiting side so a full-width window gives exactly 1440 / W.
    return w / kReferenceWidth <= h / kReferenceHeight ? kReferenceWidth / w : kReferenceHeight / h;
}

Vec2 Screen::WorldToScreen(Vec2 world) {
    const float s = Scale();
    // y is subtracted because pixels run down and the canvas runs up: at 720 x 1584, canvas (100,
    // 200) becomes pixel (410, 692).
    return {static_cast<float>(Width()) * 0.5f + world.x * s, static_cast<float>(Height()) * 0.5f - world.y * s};
}

Vec2 Screen::ScreenToWorld(Vec2 screenTopLeft) {
    const float s = Scale();
    return {(screenTopLeft.x - static_cast<float>(Width()) * 0.5f) / s, (static_cast<float>(Height()) * 0.5f - screenTopLeft.y) / s};
}

Vec2 Screen::PointerToWorld(Vec2 pointer) { return ScreenToWorld(PointerToScreen(pointer)); }

Vec2 Screen::WorldToPointer(Vec2 world) { return ScreenToPointer(WorldToScreen(world)); }

void Screen::WorldBounds(const Node* node, Vec2& min, Vec2& max) {
    const Affine2 m = node->LocalToWorld();
    const Vec2 h = node->Size() * 0.5f;
    // All four corners are mapped, since under rotation any of them can be the outermost.
    const Vec2 corners[4] = {m.Apply({-h.x, -h.y}), m.Apply({h.x, -h.y}), m.Apply({h.x, h.y}), m.Apply({-h.x, h.y})};
    min = max = corners[0];
    for (const Vec2& c : corners) {
        min = {std::min(min.x, c.x), std::min(min.y, c.y)};
        max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
}

PixelRect Screen::ScreenRect(const Node* node) {
    if (!node) return {};
    Vec2 lo, hi;
    WorldBounds(node, lo, hi);
    // The highest canvas y becomes the smallest pixel y, hence lo.x with hi.y.
    const Vec2 topLeft = WorldToScreen({lo.x, hi.y});
    const Vec2 bottomRight = WorldToScreen({hi.x, lo.y});
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

}  // namespace engine
