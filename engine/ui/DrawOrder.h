#pragma once
#include "engine/core/Math.h"

namespace engine {

class Node;

// The order things are drawn in, shared by drawing and pointer hits so the two cannot differ:
// layers by sorting order (the loaded scene, then the nodes kept across scenes, at order 0;
// each canvas that overrides sorting is a layer of its own), and within a layer parents
// before children, siblings in child order. Hidden nodes and their subtrees are left out.
class DrawOrder {
public:
    class Visitor {
    public:
        virtual ~Visitor() = default;
        // A new layer begins: nothing clips it yet.
        virtual void BeginLayer() {}
        // The node, with its local-to-canvas transform. False skips its subtree (and its Leave).
        virtual bool Enter(Node* node, const Affine2& world) = 0;
        virtual void Leave(Node*) {}
    };

    // Walks the current engine's trees.
    static void Walk(Visitor& visitor);
    // Walks one subtree as if it were everything there is.
    static void WalkTree(Node* root, Visitor& visitor);

    // Whether the node starts a layer of its own.
    static bool StartsLayer(const Node* node, int& order);
};

}  // namespace engine
