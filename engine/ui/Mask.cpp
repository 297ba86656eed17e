/*
 * Works out which node's bounds clip a subtree and whether a canvas point lies inside them.
 * ContainsWorldPoint asks ClipNode first, and no clip node means that no point is inside.
 */
#include "engine/ui/Mask.h"

#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"
#include "engine/core/Screen.h"

namespace engine {

void Mask::SetWindow(Node* window) {
    _window = window ? window->Ref() : NodeRef();
    // Kept apart from the reference so that a window that has gone can be told from one never set:
    // the first cuts the subtree off, the second clips to the own node.
    _hasWindow = window != nullptr;
}

const Node* Mask::ClipNode() const {
    if (!_hasWindow) return GetNode();
    const Node* w = _window.Get();
    if (!w || w->IsDestroying() || !w->ActiveInHierarchy()) return nullptr;
    return w;
}

bool Mask::ContainsWorldPoint(Vec2 p) const {
    const Node* clip = ClipNode();
    if (!clip) return false;
    Vec2 lo, hi;
    Screen::WorldBounds(clip, lo, hi);
    if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) return false;
    if (_shape == Shape::Rect) return true;
    const float rx = (hi.x - lo.x) * 0.5f, ry = (hi.y - lo.y) * 0.5f;
    if (rx <= 0.0f || ry <= 0.0f) return false;
    // Distance from the centre in radii: with bounds 100..300 by 0..100, (250, 50) gives 0.5 and
    // 0, which is inside, while (290, 90) gives 0.9 and 0.8, which is outside.
    const float dx = (p.x - (lo.x + rx)) / rx, dy = (p.y - (lo.y + ry)) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

void Mask::Configure(const nlohmann::json& s, TemplateContext& context) {
    Component::Configure(s, context);
    _shape = context.Choice(s, "shape", {"rect", "circle"}, 0) == 1 ? Shape::Circle : Shape::Rect;
    if (s.contains("window")) {
        Node* window = context.NodeValue(s, "window");
        if (!window) context.Fail("\"window\" names no node of this template");
        SetWindow(window);
    }
}

}  // namespace engine
