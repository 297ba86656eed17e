/*
 * Turns the frame's pointer samples into down, up, click, enter and exit calls on handler
 * components. Route takes the samples in order and reuses no hit test between them, because
 * handlers may have changed the tree. Press remembers its target in _pressed and Release uses it
 * up, while Hover compares the chain of nodes under the pointer with the one in _hovered. Both are
 * kept as NodeRef, so a node that goes away in between reads as null.
 */
#include "engine/ui/PointerRouter.h"

#include <algorithm>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/PointerHandlers.h"
#include "engine/ui/Raycaster.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

bool Takes(const Node* n) { return n && n->ActiveInHierarchy() && !n->IsDestroying(); }

// Walks up the tree stop below these nodes, so handlers on a root get no pointer events.
bool IsTreeRoot(const Node* n) {
    if (!n->Parent()) return true;
    if (!Engine::HasCurrent()) return false;
    return n == Engine::Current().SceneRoot() || n == Engine::Current().PersistentRoot();
}

// Live components of the node that implement H, held so a callback removing one is safe.
template <class H>
std::vector<std::shared_ptr<Component>> HandlersOn(const Node* n) {
    std::vector<std::shared_ptr<Component>> out;
    if (!Takes(n)) return out;
    for (const auto& c : n->Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) out.push_back(c);
    return out;
}

template <class H>
bool HasHandler(const Node* n) {
    return !HandlersOn<H>(n).empty();
}

// The node itself or its nearest ancestor that has an H.
template <class H>
Node* FirstWith(Node* from) {
    for (Node* n = from; n && !IsTreeRoot(n); n = n->Parent())
        if (HasHandler<H>(n)) return n;
    return nullptr;
}

template <class H, class Call>
void Deliver(const Node* n, Call call) {
    // The list is fixed before the first call, so a component added by a handler gets nothing for
    // this event.
    for (auto& c : HandlersOn<H>(n)) {
        // An earlier handler may have hidden, destroyed or removed things.
        if (c->IsRemoved() || !c->IsActiveAndEnabled() || !Takes(c->GetNode())) continue;
        call(*dynamic_cast<H*>(c.get()));
    }
}

Node* HitAt(Vec2 pointer) { return Raycaster::TopmostAt(Screen::PointerToWorld(pointer)); }

}  // namespace

void PointerRouter::Reset() {
    _pressed = {};
    _hovered.clear();
}

void PointerRouter::Route() {
    for (const Input::PointerSample& s : Input::FrameSamples()) {
        Input::SetRoutingPosition(s.position);
        switch (s.action) {
            case Input::PointerAction::Move: Hover(s.position, true); break;
            case Input::PointerAction::Down:
                // Enter goes out before down, so a touch with no earlier move still enters the
                // node first.
                Hover(s.position, true);
                Press(s.position);
                break;
            case Input::PointerAction::Up:
                // Up and click go out before enter and exit. Release has cleared _pressed by then,
                // so the hover events carry no pressed node.
                Release(s.position);
                Hover(s.position, true);
                break;
            case Input::PointerAction::Leave: Hover(s.position, false); break;
        }
    }
    Input::SetRoutingPosition(std::nullopt);
    // Things may have moved under a still pointer.
    const Vec3 p = Input::MousePosition();
    Hover({p.x, p.y}, Input::PointerPresent());
}

void PointerRouter::Press(Vec2 pointer) {
    Node* hit = HitAt(pointer);
    // The whole chain is searched for a down handler first, so one on an ancestor wins over a
    // click handler on the hit node itself.
    Node* target = FirstWith<IPointerDownHandler>(hit);
    if (!target) target = FirstWith<IPointerClickHandler>(hit);
    _pressed = target ? target->Ref() : NodeRef();
    if (!target) return;
    const PointerEvent e{{pointer.x, pointer.y, 0.0f}, target, hit};
    Deliver<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void PointerRouter::Release(Vec2 pointer) {
    Node* pressed = _pressed.Get();
    // Cleared before the callbacks, so PressedNode() is already null while up and click handlers
    // run.
    _pressed = {};
    if (!Takes(pressed)) return;  // gone, hidden or being destroyed since the press
    Node* hit = HitAt(pointer);
    const PointerEvent e{{pointer.x, pointer.y, 0.0f}, pressed, hit};
    Deliver<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The up handlers may have changed the tree: look again.
    hit = HitAt(pointer);
    // The release may land on another child: pressing a button's label and letting go over its
    // icon both climb to the button, which is a click. A press taken by a node with only a down
    // handler never becomes one.
    if (!Takes(pressed) || FirstWith<IPointerClickHandler>(hit) != pressed) return;
    const PointerEvent c{{pointer.x, pointer.y, 0.0f}, pressed, hit};
    Deliver<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(c); });
}

void PointerRouter::Hover(Vec2 pointer, bool present) {
    std::vector<NodeRef> now;
    Node* hit = present ? HitAt(pointer) : nullptr;
    for (Node* n = hit; n && !IsTreeRoot(n); n = n->Parent()) now.push_back(n->Ref());

    // Nodes gone or hidden since drop out silently: they take nothing.
    std::erase_if(_hovered, [](const NodeRef& r) { return !Takes(r.Get()); });
    auto contains = [](const std::vector<NodeRef>& list, const Node* n) {
        return std::any_of(list.begin(), list.end(), [n](const NodeRef& r) { return r.Get() == n; });
    };
    // Shared ancestors get no event. Moving from A to its sibling B inside P compares {A, P} with
    // {B, P}: A is left, B is entered and P hears nothing.
    std::vector<NodeRef> left, entered;
    for (const NodeRef& r : _hovered)
        if (!contains(now, r.Get())) left.push_back(r);
    for (const NodeRef& r : now)
        if (!contains(_hovered, r.Get())) entered.push_back(r);
    // Stored before any callback runs, and the loops below use local lists, so a handler that
    // calls Reset() does not disturb them.
    _hovered = now;

    const PointerEvent e{{pointer.x, pointer.y, 0.0f}, _pressed.Get(), hit};
    for (const NodeRef& r : left)
        if (Node* n = r.Get()) Deliver<IPointerExitHandler>(n, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    for (const NodeRef& r : entered)
        if (Node* n = r.Get()) Deliver<IPointerEnterHandler>(n, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

}  // namespace engine
