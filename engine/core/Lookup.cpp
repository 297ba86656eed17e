/*
 * Each failed look-up, from Node or from the header's Get, ends in Missing, which writes one error
 * line and clears _ok for the rest of the object's life.
 */
#include "engine/core/Lookup.h"

#include "engine/core/Component.h"

namespace engine {

Lookup::Lookup(const Component& owner) : _root(owner.GetNode()) {}

engine::Node* Lookup::Node(std::string_view path) {
    // Without a root even the empty path fails here, before anything follows the null pointer.
    if (!_root) {
        Missing("root for", path);
        return nullptr;
    }
    engine::Node* n = path.empty() ? _root : _root->Find(path);
    if (!n) Missing("node", path);
    return n;
}

void Lookup::Missing(std::string_view what, std::string_view path) {
    _ok = false;
    // The root is the template's instance (its root takes the template's name).
    const std::string name = _root ? _root->Name() : std::string("(none)");
    const std::string where = _root ? _root->Path() : std::string();
    Log::Error("lookup", "template \"" + name + "\" at \"" + where + "\": no " + std::string(what) + " \"" +
                             std::string(path) + "\"");
}

}  // namespace engine
