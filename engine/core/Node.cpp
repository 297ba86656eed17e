/*
 * Keeps the scene tree: ownership, shown state, placement and look-up by path. _children holds the
 * owning pointers while _parent is a plain back pointer, so code that moves a node must change
 * both. SetActive and SetParent work out whether the node's shown state changed and pass that down
 * the subtree through NotifyActivation. Destroy only files a request with the current Engine.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

std::shared_ptr<Node> Node::Create(std::string name) { return std::shared_ptr<Node>(new Node(std::move(name))); }

Node::~Node() {
    // Components and children are shared and may outlive this node, so their back pointers are
    // cleared rather than left dangling.
    for (auto& c : _components) c->_node = nullptr;
    for (auto& ch : _children) ch->_parent = nullptr;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_active) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (_active == active) return;
    const bool parentActive = !_parent || _parent->ActiveInHierarchy();
    _active = active;
    // Under a hidden parent only the flag changes: the node stays hidden either way, so its
    // components hear nothing.
    if (parentActive) NotifyActivation(active);
}

// Tells the components of this subtree (those whose own flags let them) that they turned on or off.
// The caller has checked this node's own flag; children whose own flag is off stay as they are.
void Node::NotifyActivation(bool nowActive) {
    // Works on a copy, since OnEnable or OnDisable may change the list during the loop; the copied
    // pointers also keep each component alive through its call.
    auto comps = _components;
    for (auto& c : comps) {
        if (c->_removed || !c->_awoken || !c->_enabled) continue;
        if (nowActive) {
            c->OnEnable();
        } else {
            c->StopAllCoroutines();
            c->OnDisable();
        }
    }
    auto children = _children;
    // A callback may have moved or switched off a child since the copy was made, so parent and
    // flag are checked again.
    for (auto& ch : children)
        if (ch->_parent == this && ch->_active) ch->NotifyActivation(nowActive);
}

Affine2 Node::LocalToWorld() const {
    Affine2 m = Affine2::Trs({_position.x, _position.y}, _rotationZ, {_scale.x, _scale.y});
    // Each ancestor goes on the left, so a point passes through this node's own transform first
    // and the topmost one last.
    for (const Node* p = _parent; p; p = p->_parent)
        m = Affine2::Trs({p->_position.x, p->_position.y}, p->_rotationZ, {p->_scale.x, p->_scale.y}) * m;
    return m;
}

Vec2 Node::WorldPosition() const { return LocalToWorld().Apply({0, 0}); }

bool Node::ContainsWorldPoint(Vec2 p) const {
    // In local space the rectangle is upright and centred on the origin: a 100 x 100 node accepts
    // x and y from -50 to 50, edges included.
    const Vec2 l = LocalToWorld().Inverse().Apply(p);
    return std::abs(l.x) <= _size.x * 0.5f && std::abs(l.y) <= _size.y * 0.5f;
}

Node* Node::FindChild(std::string_view name) const {
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    size_t start = 0;
    while (n && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty parts are skipped, so "A//B" and "A/" work like "A/B" and "A". Among children of
        // the same name the first is taken, with no second try if the rest of the path fails below
        // it.
        if (!part.empty()) n = n->FindChild(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // An empty path gives this node, but a path of slashes alone named no child and gives null.
    return const_cast<Node*>(n == this && !path.empty() ? nullptr : n);
}

Node* Node::Root() {
    Node* n = this;
    while (n->_parent) n = n->_parent;
    return n;
}

std::string Node::Path() const {
    std::vector<const Node*> chain;
    // The topmost node is left out: B in root/A/B gives "A/B", which Find on the root accepts, and
    // the root itself gives an empty string.
    for (const Node* n = this; n && n->_parent; n = n->_parent) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->_name;
    }
    return out;
}

int Node::SiblingIndex() const {
    if (!_parent) return 0;
    auto& sib = _parent->_children;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& sib = _parent->_children;
    const int from = SiblingIndex();
    auto self = sib[from];
    sib.erase(sib.begin() + from);
    // Clamped after the erase, so the index counts places among the other siblings: moving A to 2
    // in A, B, C gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

std::shared_ptr<Node> Node::DetachFromParent() {
    if (!_parent) return shared_from_this();
    auto& sib = _parent->_children;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
    // Taken before the erase, as the list may hold the last owning pointer and erasing it would
    // delete this node mid-call.
    std::shared_ptr<Node> self = *it;
    sib.erase(it);
    _parent = nullptr;
    return self;
}

void Node::SetParent(Node* parent, int index) {
    assert(parent && "SetParent needs a parent; use Engine::CreateSceneNode for a top-level node");
    if (!parent) return;
    // The walk starts at the new parent itself, so a node cannot become its own child either.
    for (Node* p = parent; p; p = p->_parent)
        if (p == this) return;  // would make a cycle
    // Shown state is compared before and after the move, so going from one shown parent to another
    // sends no notice.
    const bool wasActive = ActiveInHierarchy();
    auto self = DetachFromParent();
    auto& sib = parent->_children;
    index = index < 0 ? static_cast<int>(sib.size()) : std::min(index, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, self);
    _parent = parent;
    const bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) NotifyActivation(nowActive);
}

Node* Node::AddChild(std::shared_ptr<Node> child) {
    Node* raw = child.get();
    // The child argument still owns the node, so detaching cannot free it. Unlike SetParent, this
    // sends no activation notice.
    if (raw->_parent) raw->DetachFromParent();
    raw->_parent = this;
    _children.push_back(std::move(child));
    return raw;
}

Node* Node::CreateChild(std::string name) { return AddChild(Create(std::move(name))); }

void Node::AttachComponent(std::shared_ptr<Component> c, bool runSetup) {
    // Set before Awake runs, so set-up code can already reach its node.
    c->_node = this;
    _components.push_back(c);
    if (Engine::HasCurrent()) Engine::Current().Register(c);
    if (runSetup) {
        c->_awoken = true;
        c->Awake();
        // Awake may have removed or disabled the component or hidden the node, so all three are
        // checked afterwards.
        if (!c->_removed && c->_enabled && ActiveInHierarchy()) c->OnEnable();
    }
}

bool Node::ComponentRemoved(const Component& c) { return c._removed; }

void Node::Destroy(Node* node) {
    if (!node) return;
    Engine::Current().RequestDestroy(node);
}

void Node::Destroy(Component* component) {
    if (!component) return;
    Engine::Current().RequestDestroy(component);
}

bool Node::IsDestroying() const {
    for (const Node* n = this; n; n = n->_parent)
        if (n->_destroyRequested) return true;
    return false;
}

}  // namespace engine
