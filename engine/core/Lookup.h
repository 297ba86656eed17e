#pragma once
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

class Component;

// Resolves nodes and components below one node by slash path, once, at set-up. A missing one is
// a data error: it is logged with the template and the path, and Ok() turns false so the caller
// can stay inert instead of following a null pointer later.
//
//   engine::Lookup find(*this);
//   _exit = find.Node("Events/Buttons/ExitButton");
//   _text = find.Get<engine::Text>("Texts/Display");
//   if (!find.Ok()) return;  // level stays inert
class Lookup {
public:
    explicit Lookup(engine::Node* root) : _root(root) {}
    explicit Lookup(const Component& owner);

    // The node at path below the root ("" is the root itself); null and logged when missing.
    engine::Node* Node(std::string_view path);
    // Component T on the node at path; null and logged when the node or the component is missing.
    template <class T>
    T* Get(std::string_view path) {
        engine::Node* n = Node(path);
        if (!n) return nullptr;
        T* c = n->GetComponent<T>();
        if (!c) Missing("component on", path);
        return c;
    }
    // Every look-up so far was found.
    bool Ok() const { return _ok; }

private:
    void Missing(std::string_view what, std::string_view path);

    engine::Node* _root;
    bool _ok = true;
};

}  // namespace engine
