#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace engine {

// Delivers this frame's pointer events to the nodes' handler components (frame step 3).
// A press goes to the topmost hit node and from there to the first node upwards with a down
// handler (or, failing that, a click handler); the release goes to that same node wherever the
// pointer is; a click needs the release over the node that took the press. Enter and exit
// follow the node under the pointer, held or not, and its ancestors.
class PointerRouter {
public:
    void Route();
    void Reset();

    // The node that took the current press, or null.
    Node* PressedNode() const { return _pressed.Get(); }
    // The topmost node under the pointer at the last routing, or null.
    Node* HoveredNode() const { return _hovered.empty() ? nullptr : _hovered.front().Get(); }

private:
    void Press(Vec2 pointer);
    void Release(Vec2 pointer);
    void Hover(Vec2 pointer, bool present);

    NodeRef _pressed;
    // The hovered node first, then its ancestors.
    std::vector<NodeRef> _hovered;
};

}  // namespace engine
