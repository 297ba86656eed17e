#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace coretest {

inline constexpr float kFrame = 1.0f / 60.0f;

// What happened, in order, as short lines the tests compare against.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
};

// A world of its own (an empty bus and fresh services), stepped by the fixed headless frame time.
class EngineTest : public ::testing::Test {
protected:

    void Frames(int n) {
        for (int i = 0; i < n; ++i) _engine.Step(kFrame);
    }
    engine::Engine& World() { return _engine; }
    engine::Node* NewNode(std::string name) { return _engine.CreateSceneNode(std::move(name)); }

    Journal _journal;

private:
    engine::Engine _engine;
};

// Logs every lifecycle call as "<name>.<Call>".
class Recorder : public engine::Component {
public:
    Recorder(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy();
    }
    const std::string& Name() const { return _name; }

    std::function<void()> onUpdate;
    std::function<void()> onDestroy;

private:
    void Note(const char* what) { _journal.Add(_name + "." + what); }
    Journal& _journal;
    std::string _name;
};

// A component that listens the way the game's components do: one group, listeners added at
// set-up, all removed at tear-down.
template <class... Messages>
class ListenerComponent : public engine::Component {
public:
    ListenerComponent(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void Awake() override { (_group.AddListener<Messages>(this, &ListenerComponent::OnHandleEventMessage), ...); }
    void OnDestroy() override { _group.RemoveAllListener(); }
    void OnHandleEventMessage(const engine::IEventMessage* message) {
        if (!message) return;
        _journal.Add(_name);
        if (onMessage) onMessage(message);
    }
    std::function<void(const engine::IEventMessage*)> onMessage;

private:
    engine::EventGroup _group;
    Journal& _journal;
    std::string _name;
};

}  // namespace coretest
