#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace engine {

// Clips the node and its subtree, for drawing and for pointer hits, to the node's rectangle
// (its axis-aligned bounds on screen). Masks inside masks clip to the overlap.
//
// Settings: `window` (node reference) clips to that node's rectangle instead, so a fixed subtree
// can be seen through a moving window (a lens); while the window node is gone or not shown
// nothing of the subtree shows. `shape` "circle" clips to the ellipse inside the rectangle.
class Mask : public Component {
public:
    enum class Shape { Rect, Circle };

    Shape GetShape() const { return _shape; }
    void SetShape(Shape shape) { _shape = shape; }
    void SetWindow(Node* window);
    // The node whose rectangle clips: the window, or the own node when no window is set. Null
    // when the window is set but gone or not shown (the subtree is cut off entirely).
    const Node* ClipNode() const;
    // The canvas point lies inside the clip (rectangle or ellipse).
    bool ContainsWorldPoint(Vec2 world) const;

    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    Shape _shape = Shape::Rect;
    NodeRef _window;
    bool _hasWindow = false;
};

}  // namespace engine
