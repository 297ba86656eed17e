#include "engine/core/Component.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component() = default;

void Component::Configure(const nlohmann::json&, TemplateContext&) {}

void Component::Update() { _perFrame = false; }

void RunSetup(Component& c) {
    if (c._awoken || c._removed || !c._node) return;
    c._awoken = true;
    c.Awake();
    if (!c._removed && c._enabled && c._node && c._node->ActiveInHierarchy()) c.OnEnable();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!_awoken || _removed || !_node || !_node->ActiveInHierarchy()) return;
    if (enabled) {
        OnEnable();
    } else {
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_removed && _node && _node->ActiveInHierarchy();
}

void Component::StartCoroutine(Routine routine) {
    if (!routine.Valid()) return;
    if (!_node || !_node->ActiveInHierarchy() || _removed) {
        Log::Warning("routine", "a timed sequence cannot start on a hidden or removed node: " + (_node ? _node->Path() : std::string("?")));
        return;
    }
    auto slot = std::make_unique<Slot>();
    slot->routine = std::move(routine);
    Slot* raw = slot.get();
    _routines.push_back(std::move(slot));
    raw->running = true;
    raw->routine.Resume();
    raw->running = false;
    if (raw->routine.Done() || raw->stopped) {
        auto it = std::find_if(_routines.begin(), _routines.end(), [raw](auto& s) { return s.get() == raw; });
        if (it != _routines.end()) _routines.erase(it);
    }
}

void Component::StopAllCoroutines() {
    // A routine may stop its own component's routines while it runs: its frame goes once it returns.
    for (auto& s : _routines) s->stopped = true;
    std::erase_if(_routines, [](auto& s) { return !s->running; });
}

size_t Component::RunningCoroutines() const {
    return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(), [](auto& s) { return !s->stopped; }));
}

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
    _delayed.push_back({Time::time() + delaySeconds, std::move(fn)});
}

void Component::CancelInvoke() {
    _delayed.clear();
    ++_cancelCount;
}

void Component::TickRoutines() {
    // Index loop: routines started while ticking are appended and wait for the next frame.
    const size_t count = _routines.size();
    std::vector<Slot*> ready;
    for (size_t i = 0; i < count && i < _routines.size(); ++i)
        if (!_routines[i]->stopped && _routines[i]->routine.Ready()) ready.push_back(_routines[i].get());
    for (Slot* s : ready) {
        auto alive = std::find_if(_routines.begin(), _routines.end(), [s](auto& p) { return p.get() == s; });
        // A slot freed by a stop may be taken by a routine started meanwhile: that one has only
        // just begun its wait, so the readiness is asked again.
        if (alive == _routines.end() || s->stopped || _removed || !s->routine.Ready()) continue;
        if (!_node || _node->IsDestroying()) return;
        s->running = true;
        s->routine.Resume();
        s->running = false;
    }
    std::erase_if(_routines, [](auto& s) { return !s->running && (s->stopped || s->routine.Done()); });
}

void Component::TickDelayed() {
    if (_delayed.empty()) return;
    const double now = Time::time();
    std::vector<std::function<void()>> due;
    for (auto it = _delayed.begin(); it != _delayed.end();) {
        if (it->dueAt <= now) {
            due.push_back(std::move(it->fn));
            it = _delayed.erase(it);
        } else {
            ++it;
        }
    }
    const uint32_t cancels = _cancelCount;
    for (auto& fn : due) {
        // A call may cancel the others or end its node; those due with it then do not run.
        if (_removed || !_node || _node->IsDestroying() || _cancelCount != cancels) return;
        fn();
    }
}

float Component::DueIn() const {
    float due = std::numeric_limits<float>::infinity();
    // Routines run only while the node is shown; delayed calls run regardless.
    if (_node && _node->ActiveInHierarchy())
        for (const auto& s : _routines)
            if (!s->stopped) due = std::min(due, s->routine.DueIn());
    const double now = Time::time();
    for (const auto& d : _delayed) due = std::min(due, static_cast<float>(std::max(0.0, d.dueAt - now)));
    return due;
}

}  // namespace engine
