#pragma once
#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Component;
class Node;

// A checked reference to a node: reads as null once the node has been removed from the tree.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(std::nullptr_t) {}
    explicit NodeRef(const std::shared_ptr<Node>& n) : _node(n) {}
    Node* Get() const { return _node.lock().get(); }
    Node* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const NodeRef& o) const { return Get() == o.Get(); }

private:
    std::weak_ptr<Node> _node;
};

// A checked reference to a component of type T.
template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(std::nullptr_t) {}
    explicit ComponentRef(const std::shared_ptr<T>& c) : _comp(c) {}
    T* Get() const { return _comp.lock().get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::weak_ptr<T> _comp;
};

// A named node of the scene tree. The tree owns its nodes; a node owns its components.
// Local positions are measured from the parent's centre, y up, in reference canvas units.
class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> Create(std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    // The template file this node is the instance root of ("" for any other node).
    const std::string& InstanceOf() const { return _instanceOf; }
    void SetInstanceOf(std::string file) { _instanceOf = std::move(file); }

    bool ActiveSelf() const { return _active; }
    // Active with all its ancestors: the node is "shown".
    bool ActiveInHierarchy() const;
    // Shows or hides the node; components hear becomes-active when the node turns on in the hierarchy.
    void SetActive(bool active);

    Vec3 LocalPosition() const { return _position; }
    void SetLocalPosition(Vec3 p) { _position = p; }
    Vec3 LocalScale() const { return _scale; }
    void SetLocalScale(Vec3 s) { _scale = s; }
    // Rotation about the screen normal, degrees, counter-clockwise.
    float RotationZ() const { return _rotationZ; }
    void SetRotationZ(float degrees) { _rotationZ = degrees; }
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 s) { _size = s; }

    // Transform from this node's local space to the canvas (world) space.
    Affine2 LocalToWorld() const;
    Vec2 WorldPosition() const;
    // Whether the world point lies inside this node's rectangle.
    bool ContainsWorldPoint(Vec2 p) const;

    Node* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    Node* Child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    // First direct child with this name.
    Node* FindChild(std::string_view name) const;
    // Node at a slash-separated path of child names below this node ("Events/Buttons/ExitButton").
    Node* Find(std::string_view path) const;
    // Top of the tree this node belongs to (the scene root when attached).
    Node* Root();
    // Slash path from the top-level node down to this one.
    std::string Path() const;

    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

    // Moves the node under a new parent (at the end, or at index). A null parent is refused.
    void SetParent(Node* parent, int index = -1);
    // Adds a new child node at the end.
    Node* AddChild(std::shared_ptr<Node> child);
    Node* CreateChild(std::string name);

    // Adds a component; its set-up (and becomes-active when shown) runs before this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), true);
        return raw;
    }
    // Adds a component without running its set-up (template instantiation calls it later).
    void AttachComponent(std::shared_ptr<Component> c, bool runSetup);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !ComponentRemoved(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !ComponentRemoved(*c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->_parent)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

    // Deferred destruction: the node and its subtree go at the end of the frame.
    static void Destroy(Node* node);
    // Deferred removal of one component.
    static void Destroy(Component* component);
    // A destroy was requested (the node or an ancestor); it still exists until the frame ends.
    bool IsDestroying() const;

    NodeRef Ref() { return NodeRef(shared_from_this()); }

    // Marks a top-level node to survive scene loads.
    void SetKeepAcrossScenes(bool keep) { _keepAcrossScenes = keep; }
    bool KeepAcrossScenes() const { return _keepAcrossScenes; }

private:
    friend class Engine;
    friend class Component;
    explicit Node(std::string name) : _name(std::move(name)) {}
    static bool ComponentRemoved(const Component& c);
    void NotifyActivation(bool nowActive);
    std::shared_ptr<Node> DetachFromParent();

    std::string _name;
    std::string _tag = "Untagged";
    std::string _instanceOf;
    bool _active = true;
    bool _destroyRequested = false;
    bool _keepAcrossScenes = false;
    Vec3 _position{};
    Vec3 _scale{1.0f, 1.0f, 1.0f};
    float _rotationZ = 0.0f;
    Vec2 _size{100.0f, 100.0f};
    Node* _parent = nullptr;
    std::vector<std::shared_ptr<Node>> _children;
    std::vector<std::shared_ptr<Component>> _components;
};

}  // namespace engine
