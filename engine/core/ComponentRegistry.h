#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// Finds component classes by the type name templates use ("Image", "UIPass7").
class ComponentRegistry {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;

    // The registry of the current context.
    static ComponentRegistry& Instance();

    // Adds a type. A name that is empty or already taken is refused (logged, false).
    bool Register(const std::string& name, Factory factory);
    template <class T>
    bool Register(const std::string& name) {
        return Register(name, ComponentFactory<T>());
    }
    // Removes a type; tests use it to leave the registry as they found it.
    void Unregister(std::string_view name);

    // A new component of that type, or null for an unknown name.
    std::shared_ptr<Component> Create(std::string_view name) const;
    bool Has(std::string_view name) const;
    // Every registered name, sorted.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Factory, std::less<>> _factories;
};

}  // namespace engine
