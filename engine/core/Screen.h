#pragma once
#include "engine/core/Context.h"
#include "engine/core/Math.h"

namespace engine {

class Node;

// A rectangle in window pixels, top-left origin, y down.
struct PixelRect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The window in pixels and the mapping between it and the canvas (world) space. The canvas
// is the 1440 x 3168 reference, origin at the window centre, y up, fitted inside the window.
class Screen {
public:
    static constexpr float kReferenceWidth = 1440.0f;
    static constexpr float kReferenceHeight = 3168.0f;

    static int Width() { return State().width; }
    static int Height() { return State().height; }
    // Set by the platform backend whenever the drawable size changes.
    static void SetSize(int width, int height);

    // Window pixels per canvas unit: min(W / 1440, H / 3168).
    static float Scale();
    // Canvas units per window pixel of the fitted canvas (1 / Scale(), the same on both axes):
    // 1440 / W where the width limits the fit, else 3168 / H.
    static float CanvasUnitsPerPixel();

    // Canvas point to window pixels with the top-left origin (drawing).
    static Vec2 WorldToScreen(Vec2 world);
    // Window pixels with the top-left origin to the canvas.
    static Vec2 ScreenToWorld(Vec2 screenTopLeft);
    // Pointer convention of the game: window pixels with the bottom-left origin, y up.
    static Vec2 PointerToWorld(Vec2 pointer);
    static Vec2 WorldToPointer(Vec2 world);
    static Vec2 PointerToScreen(Vec2 pointer) { return {pointer.x, static_cast<float>(Height()) - pointer.y}; }
    static Vec2 ScreenToPointer(Vec2 screenTopLeft) { return {screenTopLeft.x, static_cast<float>(Height()) - screenTopLeft.y}; }

    // Axis-aligned bounds of the node's rectangle in window pixels (top-left origin).
    static PixelRect ScreenRect(const Node* node);
    // Axis-aligned bounds of the node's rectangle in canvas units.
    static void WorldBounds(const Node* node, Vec2& min, Vec2& max);

private:
    struct Size {
        int width = 720;
        int height = 1584;
    };
    static Size& State() { return Context::Current().Get<Size>(); }
};

}  // namespace engine
