#include "engine/ui/Raycaster.h"

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Screen.h"

namespace engine {
namespace {

bool InsideMask(const Node* node, Vec2 world) {
    Vec2 lo, hi;
    Screen::WorldBounds(node, lo, hi);
    return world.x >= lo.x && world.x <= hi.x && world.y >= lo.y && world.y <= hi.y;
}

// Pre-order, like drawing: a later hit is drawn above an earlier one.
void Visit(Node* node, Vec2 world, Node*& hit) {
    if (!node->ActiveSelf() || node->IsDestroying()) return;
    if (auto* mask = node->GetComponent<Mask>(); mask && mask->Enabled() && !InsideMask(node, world)) return;
    for (Graphic* g : node->GetComponents<Graphic>()) {
        if (g->Enabled() && g->RaycastTarget() && g->HitsWorldPoint(world)) {
            hit = node;
            break;
        }
    }
    for (size_t i = 0; i < node->ChildCount(); ++i) Visit(node->Child(i), world, hit);
}

}  // namespace

Node* Raycaster::TopmostIn(Node* root, Vec2 world) {
    Node* hit = nullptr;
    if (root && root->ActiveInHierarchy()) Visit(root, world, hit);
    return hit;
}

Node* Raycaster::TopmostAt(Vec2 world) {
    if (!Engine::HasCurrent()) return nullptr;
    Engine& e = Engine::Current();
    Node* hit = nullptr;
    for (Node* root : {e.SceneRoot(), e.PersistentRoot()})
        if (root) Visit(root, world, hit);
    return hit;
}

}  // namespace engine
