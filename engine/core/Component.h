#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"

namespace engine {

class TemplateContext;

// Base of every component. The engine calls, in this order of a component's life: set-up (Awake)
// when it is created, becomes-active (OnEnable) whenever its node turns shown, Start before its
// first frame, Update every frame while shown and enabled, and tear-down (OnDestroy) when its node
// is destroyed.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* GetNode() const { return _node; }
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Removal was requested or done; such a component gets no more callbacks.
    bool IsRemoved() const { return _removed; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // Per-frame work. A component that does not override it is called once and then left out
    // of the update step for good (this base version marks it as having none).
    virtual void Update();
    virtual void OnDestroy() {}

    // Template settings, applied before set-up. Unknown keys are ignored by default.
    virtual void Configure(const nlohmann::json& settings, TemplateContext& context);

    // Starts a timed sequence on this component: it runs at once up to its first wait.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();
    size_t RunningCoroutines() const;
    // Calls fn after delaySeconds of game time, in frame step 6, unless the component goes first.
    void Invoke(std::function<void()> fn, float delaySeconds);
    void CancelInvoke();

    template <class T>
    ComponentRef<T> RefAs() {
        return ComponentRef<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

private:
    friend class Node;
    friend class Engine;
    friend void RunSetup(Component& component);
    struct Slot {
        Routine routine;
        bool running = false;
        bool stopped = false;
    };
    struct Delayed {
        double dueAt;
        std::function<void()> fn;
    };
    void TickRoutines();
    void TickDelayed();
    // Game seconds until one of its routines or delayed calls is due (infinity: none).
    float DueIn() const;

    Node* _node = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _removed = false;
    bool _tornDown = false;
    bool _perFrame = true;  // until the base Update runs
    std::vector<std::unique_ptr<Slot>> _routines;
    std::vector<Delayed> _delayed;
    uint32_t _cancelCount = 0;
};

// Engine-internal: set-up of a component attached without it (template instantiation), then
// becomes-active when its node is shown. Does nothing for one already set up or removed.
void RunSetup(Component& component);

// A factory that makes a new T as a component (the registries of component types use it).
template <class T>
std::function<std::shared_ptr<Component>()> ComponentFactory() {
    return [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
}

}  // namespace engine
