#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

// Named steps of a flow, one current at a time (the update flow: initialise the package, fetch
// the version, the manifest, download, done). A step is entered, updated each tick, and left.
class StateMachine {
public:
    class State {
    public:
        virtual ~State() = default;
        virtual void OnEnter() {}
        virtual void OnUpdate() {}
        virtual void OnExit() {}
        StateMachine& Machine() const { return *_machine; }

    private:
        friend class StateMachine;
        StateMachine* _machine = nullptr;
    };

    // Adds a step under a name; a second step of the same name is refused.
    bool AddState(std::string name, std::unique_ptr<State> state) {
        if (!state || _states.contains(name)) {
            engine::Log::Error("flow", "step \"" + name + "\" is missing or already added");
            return false;
        }
        state->_machine = this;
        _states.emplace(std::move(name), std::move(state));
        return true;
    }
    template <class T, class... Args>
    T* AddState(std::string name, Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = s.get();
        return AddState(std::move(name), std::move(s)) ? raw : nullptr;
    }

    // Leaves the current step and enters the named one. An unknown name is logged and ignored.
    void ChangeState(std::string_view name) {
        auto it = _states.find(name);
        if (it == _states.end()) {
            engine::Log::Error("flow", "no step \"" + std::string(name) + "\"");
            return;
        }
        if (_current) _current->OnExit();
        _current = it->second.get();
        _currentName = it->first;
        _current->OnEnter();
    }
    // Updates the current step.
    void Update() {
        if (_current) _current->OnUpdate();
    }

    const std::string& CurrentName() const { return _currentName; }
    State* Current() const { return _current; }

private:
    std::map<std::string, std::unique_ptr<State>, std::less<>> _states;
    State* _current = nullptr;
    std::string _currentName;
};

