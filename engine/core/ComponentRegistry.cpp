/*
 * Maps component type names to factories, with one registry per engine context, so that a
 * component can be created from its name alone. Registering fails with a logged error on an empty
 * name, an empty factory or a name already taken. Looking up, creating or removing an unknown name
 * is silent, and Create then returns null.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() { return Context::Current().Get<ComponentRegistry>(); }

bool ComponentRegistry::Register(const std::string& name, Factory factory) {
    if (name.empty() || !factory) {
        Log::Error("components", "a component type needs a name and a factory");
        return false;
    }
    // Two classes under one name would make templates ambiguous; the first keeps it.
    if (!_factories.emplace(name, std::move(factory)).second) {
        Log::Error("components", "component type \"" + name + "\" is already registered");
        return false;
    }
    return true;
}

void ComponentRegistry::Unregister(std::string_view name) {
    if (auto it = _factories.find(name); it != _factories.end()) _factories.erase(it);
}

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    auto it = _factories.find(name);
    if (it == _factories.end()) return nullptr;
    return it->second();
}

bool ComponentRegistry::Has(std::string_view name) const { return _factories.find(name) != _factories.end(); }

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(_factories.size());
    // Names are copied, so the list stays valid when types are registered or removed later.
    for (auto& [name, factory] : _factories) out.push_back(name);
    return out;
}

}  // namespace engine
