/*
 * Finds the topmost pointer target at a canvas point by visiting nodes in draw order and keeping
 * the last match. TopmostAt and TopmostIn differ only in the walk they start, each with its own
 * HitFinder.
 */
#include "engine/ui/Raycaster.h"

#include "engine/ui/DrawOrder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

// In draw order, so a later hit is drawn above an earlier one.
class HitFinder : public DrawOrder::Visitor {
public:
    explicit HitFinder(Vec2 world) : _world(world) {}
    bool Enter(Node* node, const Affine2&) override {
        if (node->IsDestroying()) return false;
        // False skips the whole subtree, so under nested masks a node is reached only when the
        // point lies inside each enabled one.
        if (auto* mask = node->GetComponent<Mask>(); mask && mask->Enabled() && !mask->ContainsWorldPoint(_world)) return false;
        for (Graphic* g : node->GetComponents<Graphic>()) {
            if (g->Enabled() && g->RaycastTarget() && g->HitsWorldPoint(_world)) {
                hit = node;
                break;
            }
        }
        // Goes on to the children even without a hit here, since they are tested on their own and
        // may replace this node's hit.
        return true;
    }
    Node* hit = nullptr;

private:
    Vec2 _world;
};

}  // namespace

Node* Raycaster::TopmostIn(Node* root, Vec2 world) {
    HitFinder finder(world);
    DrawOrder::WalkTree(root, finder);
    return finder.hit;
}

Node* Raycaster::TopmostAt(Vec2 world) {
    HitFinder finder(world);
    DrawOrder::Walk(finder);
    return finder.hit;
}

}  // namespace engine
