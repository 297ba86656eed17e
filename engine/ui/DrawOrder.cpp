/*
 * Walks the node trees in drawing order. The roots and each shown canvas that overrides sorting
 * are first collected as layers in tree order, then sorted, and each layer is visited depth first
 * with transforms built up on the way down. A visit stops at a nested layer's root, so that
 * subtree is entered just once, in its own turn.
 */
#include "engine/ui/DrawOrder.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

struct Layer {
    Node* root;
    int order;
};

// Canvases that override sorting, anywhere in the shown tree, in tree order.
void CollectLayers(Node* node, std::vector<Layer>& out) {
    // A hidden node also hides the layers below it.
    if (!node->ActiveSelf()) return;
    int order = 0;
    if (DrawOrder::StartsLayer(node, order)) out.push_back({node, order});
    for (size_t i = 0; i < node->ChildCount(); ++i) CollectLayers(node->Child(i), out);
}

void Visit(Node* node, const Affine2& parent, bool layerRoot, DrawOrder::Visitor& v) {
    if (!node->ActiveSelf()) return;
    int order = 0;
    // The layer's own root must pass this test, or the layer would never be drawn.
    if (!layerRoot && DrawOrder::StartsLayer(node, order)) return;  // drawn with its own layer
    const Vec3 p = node->LocalPosition(), s = node->LocalScale();
    const Affine2 m = parent * Affine2::Trs({p.x, p.y}, node->RotationZ(), {s.x, s.y});
    if (!v.Enter(node, m)) return;
    for (size_t i = 0; i < node->ChildCount(); ++i) Visit(node->Child(i), m, false, v);
    v.Leave(node);
}

void WalkLayers(std::vector<Layer> layers, DrawOrder::Visitor& v) {
    // The sort has to be stable: orders 0, 5, -1, 0 become -1, 0, 0, 5 with the two zeros still in
    // tree order.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
    for (const Layer& layer : layers) {
        // A layer root below hidden ancestors was not collected; its own parents' transforms apply.
        Node* parent = layer.root->Parent();
        v.BeginLayer();
        Visit(layer.root, parent ? parent->LocalToWorld() : Affine2{}, true, v);
    }
}

}  // namespace

bool DrawOrder::StartsLayer(const Node* node, int& order) {
    // A root is already added as a layer by Walk, so it must not start a second one.
    if (!node->Parent()) return false;
    for (const auto& c : node->Components()) {
        if (c->IsRemoved() || !c->Enabled()) continue;
        if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && canvas->OverrideSorting()) {
            order = canvas->SortingOrder();
            return true;
        }
    }
    return false;
}

void DrawOrder::WalkTree(Node* root, Visitor& v) {
    if (!root || !root->ActiveInHierarchy()) return;
    // The root goes in at order 0 whatever its own canvas says, and collecting starts at its
    // children so it is not added twice.
    std::vector<Layer> layers{{root, 0}};
    for (size_t i = 0; i < root->ChildCount(); ++i) CollectLayers(root->Child(i), layers);
    WalkLayers(std::move(layers), v);
}

void DrawOrder::Walk(Visitor& v) {
    if (!Engine::HasCurrent()) return;
    Engine& e = Engine::Current();
    std::vector<Layer> layers;
    for (Node* root : {e.SceneRoot(), e.PersistentRoot()}) {
        if (!root || !root->ActiveSelf()) continue;
        layers.push_back({root, 0});
        for (size_t i = 0; i < root->ChildCount(); ++i) CollectLayers(root->Child(i), layers);
    }
    WalkLayers(std::move(layers), v);
}

}  // namespace engine
