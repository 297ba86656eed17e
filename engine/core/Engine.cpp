/*
 * Runs the world one frame at a time: advances the clock, runs the outside hooks around the start,
 * update and timed steps, then tears down what was destroyed. Components sit in one list in
 * creation order, held weakly, which the steps walk by index. Destroy requests only mark and
 * queue; FlushDestroyed does the real work late in the frame. Between frames, NextDueIn tells how
 * long the loop may sleep.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/StartupSettings.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : Engine(StartupSettings{}) {}

Engine::Engine(const StartupSettings& startup) : _context(startup), _wakeIn(std::numeric_limits<float>::infinity()) {
    _sceneRoot = Node::Create("Scene");
    _persistentRoot = Node::Create("KeepAcrossScenes");
    _previous = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Everything still alive is torn down, then the trees go.
    for (size_t i = 0; i < _persistentRoot->ChildCount(); ++i) RequestDestroy(_persistentRoot->Child(i));
    // A request only marks and queues the child, so the child count stays put during the loop;
    // FlushDestroyed then detaches them.
    for (size_t i = 0; i < _sceneRoot->ChildCount(); ++i) RequestDestroy(_sceneRoot->Child(i));
    FlushDestroyed();
    _sceneRoot.reset();
    _persistentRoot.reset();
    // Services go while the frame hooks they may remove still exist.
    _context.DestroyServices();
    g_current = _previous;
}

Engine& Engine::Current() {
    if (!g_current) {
        std::fputs("engine: no Engine exists. Did you create one before using nodes?\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::KeepAcrossScenes(Node* node) {
    if (!node) return;
    Node* top = node;
    while (top->Parent() && top->Parent() != _sceneRoot.get() && top->Parent() != _persistentRoot.get()) top = top->Parent();
    if (top->Parent() == _sceneRoot.get()) top->SetParent(_persistentRoot.get());
    // A top node that hangs under neither root is only marked, not moved.
    top->_keepAcrossScenes = true;
}

void Engine::ClearScene() {
    for (size_t i = 0; i < _sceneRoot->ChildCount(); ++i) RequestDestroy(_sceneRoot->Child(i));
}

Node* Engine::CreateSceneNode(std::string name) { return _sceneRoot->CreateChild(std::move(name)); }

int Engine::AddHook(FrameStep step, std::function<void()> fn) {
    // Hooks of every step and due sources draw from one counter that starts at 1, so an id is
    // unique among them and RemoveHook needs no step.
    const int id = _nextHook++;
    _hooks[static_cast<size_t>(step)].push_back({id, std::move(fn)});
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& list : _hooks) std::erase_if(list, [id](const Hook& h) { return h.id == id; });
}

void Engine::RunHooks(FrameStep step) {
    // Runs a copy, so a hook may add or remove hooks. One added now waits for the next run of this
    // step, and one removed now still runs this time if its turn had not come.
    auto hooks = _hooks[static_cast<size_t>(step)];
    for (auto& h : hooks) h.fn();
}

int Engine::AddDueSource(std::function<float()> fn) {
    const int id = _nextHook++;
    _dueSources.push_back({id, std::move(fn)});
    return id;
}

void Engine::RemoveDueSource(int id) {
    std::erase_if(_dueSources, [id](const DueSource& d) { return d.id == id; });
}

// The earliest request wins and negative ones count as 0: after 0.5 and then 0.2, 0.2 stays.
void Engine::WakeIn(float seconds) { _wakeIn = std::min(_wakeIn, std::max(0.0f, seconds)); }

// The result is the smallest of all due times: a wake request of 2, a routine due in 0.5 and a
// source due in 1.2 give 0.5. Zero cannot be beaten, so the walk stops there.
float Engine::NextDueIn() {
    if (!_inFrame) Compact();
    float due = _wakeIn;
    // DueIn calls nothing back: the list is read in place.
    for (const Entry& e : _components) {
        if (due <= 0.0f) return 0.0f;
        if (e.weak.expired()) continue;
        const Component* c = e.raw;
        if (c->_removed || !c->_node || c->_node->IsDestroying()) continue;
        // Made since the last frame: its start step is due in the next one.
        if (!c->_started && c->_awoken && c->IsActiveAndEnabled()) return 0.0f;
        due = std::min(due, c->DueIn());
    }
    auto sources = _dueSources;
    for (auto& s : sources) due = std::min(due, std::max(0.0f, s.fn()));
    return due;
}

void Engine::Register(const std::shared_ptr<Component>& c) { _components.push_back({c.get(), c}); }

void Engine::Compact() {
    std::erase_if(_components, [](const Entry& e) { return e.weak.expired(); });
}

size_t Engine::PerFrameComponents() const {
    return static_cast<size_t>(std::count_if(_components.begin(), _components.end(), [](const Entry& e) {
        return !e.weak.expired() && e.raw->_perFrame && !e.raw->_removed;
    }));
}

void Engine::ForEachComponent(const std::function<void(Component&)>& fn) {
    // The one snapshot: fn may make, destroy or reach anything.
    if (!_inFrame) Compact();
    std::vector<std::shared_ptr<Component>> all;
    all.reserve(_components.size());
    for (const Entry& e : _components)
        if (auto c = e.weak.lock()) all.push_back(std::move(c));
    // The snapshot keeps every component alive, but one that an earlier call removed is still
    // skipped, because the mark is read just before each call.
    for (auto& c : all)
        if (!c->_removed) fn(*c);
}

void Engine::StartStep() {
    // Components created since the last frame (and ones that were hidden until now).
    const size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i].raw;
        if (_components[i].weak.expired() || c->_started || !c->_awoken || c->_removed) continue;
        if (!c->IsActiveAndEnabled() || c->_node->IsDestroying()) continue;
        // Holds the component through its own callback, which may drop the last other reference.
        // The callback may also grow the list and move its entries, so c is a copied pointer and
        // no entry reference is kept.
        const auto hold = _components[i].weak.lock();
        // Set before the call, so Start is not entered a second time if it leads back here or
        // throws.
        c->_started = true;
        c->Start();
    }
}

void Engine::UpdateStep() {
    const size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i].raw;
        // A component first shown after this frame's start step has not started, so it waits for
        // the next frame and Start still comes before its first Update.
        if (_components[i].weak.expired() || !c->_perFrame || !c->_started || c->_removed) continue;
        if (!c->IsActiveAndEnabled() || c->_node->IsDestroying()) continue;
        const auto hold = _components[i].weak.lock();
        c->Update();
    }
}

void Engine::TimedStep() {
    // Routines and delayed calls; most components have neither.
    const size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i].raw;
        if (_components[i].weak.expired() || (c->_routines.empty() && c->_delayed.empty())) continue;
        if (c->_removed || !c->_node || c->_node->IsDestroying()) continue;
        const auto hold = _components[i].weak.lock();
        // Routines pause while the node is hidden, but delayed calls go on. A routine may remove
        // its component, so TickDelayed checks that again itself.
        if (c->_node->ActiveInHierarchy()) c->TickRoutines();
        c->TickDelayed();
    }
}

void Engine::Step(float dt) {
    // Must come before _inFrame is set and the steps begin, since they rely on indexes staying
    // valid.
    Compact();
    _inFrame = true;
    ++_frameIndex;
    Time::Clock& clock = Time::State();
    clock.deltaTime = dt;
    clock.time += dt;
    clock.frameCount += 1;
    // Last frame's wake requests end here, before any hook or component can make new ones for this
    // frame.
    _wakeIn = std::numeric_limits<float>::infinity();

    RunHooks(FrameStep::Events);
    RunHooks(FrameStep::Physics);
    RunHooks(FrameStep::Pointer);
    RunHooks(FrameStep::MainThread);

    StartStep();
    UpdateStep();
    TimedStep();

    RunHooks(FrameStep::Tweens);
    // After tweens, so nodes they destroy go in this same frame, and before drawing, so the draw
    // hooks do not meet them.
    FlushDestroyed();
    RunHooks(FrameStep::Draw);
    _inFrame = false;
}

void Engine::RequestDestroy(Node* node) {
    if (!node || node == _sceneRoot.get() || node == _persistentRoot.get()) return;
    // The mark keeps a node from being queued twice, however often it is destroyed.
    if (node->_destroyRequested) return;
    node->_destroyRequested = true;
    _pendingNodes.push_back(node->weak_from_this());
}

void Engine::RequestDestroy(Component* c) {
    if (!c || c->_removed) return;
    c->_removed = true;
    _pendingComponents.push_back(c->weak_from_this());
}

void Engine::TearDown(Component& c) {
    if (c._tornDown) return;
    c._tornDown = true;
    // Spelled out instead of asking IsActiveAndEnabled, which is already false for a component
    // whose removal was requested. Without this, such a component would miss its OnDisable.
    const bool wasActive = c._awoken && c._enabled && c._node && c._node->ActiveInHierarchy();
    c._removed = true;
    c.StopAllCoroutines();
    c._delayed.clear();
    // A component that never had its set-up gets neither callback.
    if (c._awoken) {
        if (wasActive) c.OnDisable();
        c.OnDestroy();
    }
}

void Engine::FlushDestroyed() {
    // Tear-down may destroy more; loop until nothing is pending.
    while (!_pendingNodes.empty() || !_pendingComponents.empty()) {
        // The queue is taken away first, so requests made during tear-down land in an empty one
        // and are handled by the next round of the loop.
        auto comps = std::move(_pendingComponents);
        _pendingComponents.clear();
        for (auto& w : comps) {
            auto c = w.lock();
            if (!c) continue;
            TearDown(*c);
            if (Node* n = c->_node) {
                std::erase_if(n->_components, [&](auto& p) { return p == c; });
                c->_node = nullptr;
            }
        }
        auto nodes = std::move(_pendingNodes);
        _pendingNodes.clear();
        for (auto& w : nodes) {
            auto n = w.lock();
            if (!n) continue;
            // A destroyed ancestor takes this node along, in its order.
            if (n->_parent && n->_parent->IsDestroying()) continue;
            // Tear-down runs parents before children, each node's components in the order added.
            std::vector<std::shared_ptr<Node>> order{n};
            // The list grows while it is walked, which gives level order: A with children B and C,
            // and D under B, yields A, B, C, D. It also holds the whole subtree until tear-down is
            // done.
            for (size_t i = 0; i < order.size(); ++i)
                for (auto& ch : order[i]->_children) order.push_back(ch);
            for (auto& node : order) {
                // A copy, since a callback may change the node's own list. A component already
                // torn down on its own is passed over by its _tornDown mark.
                auto list = node->_components;
                for (auto& c : list) TearDown(*c);
            }
            if (n->_parent) n->DetachFromParent();
        }
    }
}

}  // namespace engine
