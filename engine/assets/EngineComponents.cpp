#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/assets/ComponentRegistry.h"

// Each subsystem lists its own component types; a subsystem that is not built yet adds none.
#if __has_include("engine/ui/UiComponents.h")
#include "engine/ui/UiComponents.h"
#define BP_HAS_UI_COMPONENTS 1
#endif
#if __has_include("engine/physics/PhysicsAudioComponents.h")
#include "engine/physics/PhysicsAudioComponents.h"
#define BP_HAS_PHYSICS_AUDIO_COMPONENTS 1
#endif

namespace engine {
namespace {

// Takes one listed type, whatever shape of factory its subsystem hands over: a callable that
// makes the component (shared, unique or raw pointer), or a type tag such as std::type_identity<T>.
struct AddListedType {
    template <class Name, class Make>
    void operator()(Name&& name, Make&& make) const {
        auto& registry = ComponentRegistry::Instance();
        const std::string typeName{std::forward<Name>(name)};
        if (registry.Has(typeName)) return;
        using M = std::decay_t<Make>;
        if constexpr (std::is_invocable_v<M&>) {
            registry.Register(typeName, [make = M(std::forward<Make>(make))]() mutable -> std::shared_ptr<Component> {
                auto made = make();
                if constexpr (std::is_pointer_v<decltype(made)>) {
                    return std::shared_ptr<Component>(made);
                } else {
                    return std::shared_ptr<Component>(std::move(made));
                }
            });
        } else {
            using T = typename M::type;
            registry.Register<T>(typeName);
        }
    }
};

}  // namespace

void RegisterEngineComponents() {
    [[maybe_unused]] AddListedType add;
#ifdef BP_HAS_UI_COMPONENTS
    ForEachUiComponentType(add);
#endif
#ifdef BP_HAS_PHYSICS_AUDIO_COMPONENTS
    ForEachPhysicsAudioComponentType(add);
#endif
}

}  // namespace engine
