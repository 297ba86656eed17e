#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// What images and texts share: a colour and whether the pointer can hit them.
class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    // Takes pointer input: presses, releases and enters can land on this node.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    // Whether a canvas point lands on what this graphic covers (the node's rectangle by default).
    virtual bool HitsWorldPoint(Vec2 world) const;

protected:
    // The point in the node's local space; false when the node is squashed to nothing.
    bool ToLocal(Vec2 world, Vec2& local) const;

    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    bool _raycastTarget = true;
};

}  // namespace engine
