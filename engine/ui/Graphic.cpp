#include "engine/ui/Graphic.h"

#include <cmath>

namespace engine {

bool Graphic::ToLocal(Vec2 world, Vec2& local) const {
    const Node* node = GetNode();
    if (!node) return false;
    const Affine2 m = node->LocalToWorld();
    // A zero scale has no inverse; such a node covers nothing.
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    local = m.Inverse().Apply(world);
    return true;
}

bool Graphic::HitsWorldPoint(Vec2 world) const {
    Vec2 l;
    if (!ToLocal(world, l)) return false;
    const Vec2 half = GetNode()->Size() * 0.5f;
    return std::abs(l.x) <= half.x && std::abs(l.y) <= half.y;
}

}  // namespace engine
