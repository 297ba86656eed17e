// engine_core: the world and its frame. Nodes and components with their lifecycle, the engine's
// frame loop (events, physics, pointer, start, update, routines, tweens, destroy, draw), its
// context of services, time, the screen's reference size, files named by path (FileResolver,
// FileRead, FileWrite), the component registry templates use, node look-ups, logging, the
// random source and shared libraries opened by name.
//
// Options: StartupSettings given to the Engine (roots, data folder, play mode, update address
//   and key, animation, sprite cache folder), read by each service when made; the target frame
//   rate and running in the background (Engine); log levels and file (Log).
// Depends on: the C++ standard library, nlohmann/json (template settings; headers take
//   json_fwd.hpp), threads and libdl. No other engine module.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Context.h"
#include "engine/core/Node.h"

namespace engine {

// Steps of a frame that subsystems outside the core plug into (the core runs start, update,
// routines and deferred destruction itself). MainThread is where work handed over from other
// threads (the ad service's callbacks) runs: after pointer routing, before the start step.
enum class FrameStep { Events, Physics, Pointer, MainThread, Tweens, Draw, Count };

// The world and its frame loop, and the context that owns every service of the running game.
// One engine is current at a time; game code reaches it and its services through the static
// facades (Time, Node::Destroy, EventBus, ...). Going, it tears down every node first, then the
// services in reverse order of creation.
class Engine {
public:
    Engine();
    // An engine whose context starts with these settings (the program's command line and install).
    explicit Engine(const StartupSettings& startup);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // The services of this engine.
    Context& Services() { return _context; }

    // Top-level nodes of the loaded scene are children of SceneRoot(); those kept across scene
    // loads are children of PersistentRoot().
    Node* SceneRoot() const { return _sceneRoot.get(); }
    Node* PersistentRoot() const { return _persistentRoot.get(); }
    // Moves the top-level node that holds `node` to the persistent root.
    void KeepAcrossScenes(Node* node);
    // Destroys every node of the loaded scene (deferred, like every destroy).
    void ClearScene();
    // A new top-level node in the loaded scene.
    Node* CreateSceneNode(std::string name);

    // Runs one frame of dt seconds in the fixed order of the frame.
    void Step(float dt);
    // True while Step is running.
    bool InFrame() const { return _inFrame; }
    // This frame is not drawn: the window keeps the picture before it (a scene being swapped,
    // its old nodes gone and the new ones not started yet, would show a frame of nothing).
    void HoldPicture() { _heldFrame = _frameIndex; }
    bool PictureHeld() const { return _frameIndex > 0 && _heldFrame == _frameIndex; }

    int AddHook(FrameStep step, std::function<void()> fn);
    void RemoveHook(int id);

    // Game seconds from now until the next frame has work to do without any input: 0 when the
    // very next frame has (a start step, a one-frame or condition wait, a source saying so),
    // infinity when only input can change anything. Asked by the window loop after a frame that
    // painted nothing, to sleep until then instead of stepping idle frames.
    float NextDueIn();
    // A source of due times for NextDueIn (a service with timed work of its own: tweens,
    // operations, the ad service). It returns game seconds until it is due.
    int AddDueSource(std::function<float()> fn);
    void RemoveDueSource(int id);
    // Something that polls the clock asks to be stepped again within this many game seconds;
    // holds for the frame in which it was asked (a component asks each Update it needs to).
    void WakeIn(float seconds);

    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    bool RunInBackground() const { return _runInBackground; }
    void SetRunInBackground(bool on) { _runInBackground = on; }
    // The game asks to end (the player confirmed quitting); the window loop stops after this frame.
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    // Whether the program may end itself: not in a browser tab, which only the browser closes
    // (a page that stopped its loop would be left dead), so the game asks no quit question there.
    bool CanQuit() const { return _canQuit; }
    void SetCanQuit(bool can) { _canQuit = can; }

    // Visits every live component in creation order (snapshot, safe against changes).
    void ForEachComponent(const std::function<void(Component&)>& fn);
    // Live components the update step still calls: those whose Update has not yet shown it has
    // no per-frame work (the base Update says so the first time it runs).
    size_t PerFrameComponents() const;

    // Runs the tear-down of every pending destroy now (also used at shutdown).
    void FlushDestroyed();

private:
    friend class Node;
    friend class Component;
    void Register(const std::shared_ptr<Component>& c);
    void RequestDestroy(Node* node);
    void RequestDestroy(Component* c);
    void TearDown(Component& c);
    // Drops the entries of components that are gone; never while a step walks the list.
    void Compact();
    void StartStep();
    void UpdateStep();
    void TimedStep();
    void RunHooks(FrameStep step);

    Context _context;  // first: made before and gone after everything else here
    std::shared_ptr<Node> _sceneRoot;
    std::shared_ptr<Node> _persistentRoot;
    // Every registered component in creation order. The raw pointer is read only while the
    // weak one has not expired, so a step checks a component without taking a reference and
    // takes one only to call it. Steps walk it by index up to the size they began with:
    // components made during a step wait for the next one, as with a snapshot.
    struct Entry {
        Component* raw;
        std::weak_ptr<Component> weak;
    };
    std::vector<Entry> _components;
    std::vector<std::weak_ptr<Node>> _pendingNodes;
    std::vector<std::weak_ptr<Component>> _pendingComponents;
    struct Hook {
        int id;
        std::function<void()> fn;
    };
    std::array<std::vector<Hook>, static_cast<size_t>(FrameStep::Count)> _hooks;
    struct DueSource {
        int id;
        std::function<float()> fn;
    };
    std::vector<DueSource> _dueSources;
    float _wakeIn;  // WakeIn of this frame (infinity: none)
    int _nextHook = 1;
    int _targetFrameRate = 60;
    bool _runInBackground = false;
    bool _quitRequested = false;
    bool _canQuit = true;
    bool _inFrame = false;
    uint64_t _frameIndex = 0;
    uint64_t _heldFrame = 0;
    Engine* _previous = nullptr;
};

// A due source that is removed when this goes.
class ScopedDueSource {
public:
    ScopedDueSource() = default;
    ScopedDueSource(Engine& engine, std::function<float()> fn) : _engine(&engine), _id(engine.AddDueSource(std::move(fn))) {}
    ~ScopedDueSource() { Reset(); }
    ScopedDueSource(const ScopedDueSource&) = delete;
    ScopedDueSource& operator=(const ScopedDueSource&) = delete;
    ScopedDueSource& operator=(ScopedDueSource&& o) noexcept {
        if (this != &o) {
            Reset();
            _engine = std::exchange(o._engine, nullptr);
            _id = std::exchange(o._id, 0);
        }
        return *this;
    }
    void Reset() {
        if (_engine) _engine->RemoveDueSource(_id);
        _engine = nullptr;
        _id = 0;
    }

private:
    Engine* _engine = nullptr;
    int _id = 0;
};

// A frame hook that is removed when this goes (services that hook their engine hold one).
class ScopedFrameHook {
public:
    ScopedFrameHook() = default;
    ScopedFrameHook(Engine& engine, FrameStep step, std::function<void()> fn)
        : _engine(&engine), _id(engine.AddHook(step, std::move(fn))) {}
    ~ScopedFrameHook() { Reset(); }
    ScopedFrameHook(const ScopedFrameHook&) = delete;
    ScopedFrameHook& operator=(const ScopedFrameHook&) = delete;
    ScopedFrameHook& operator=(ScopedFrameHook&& o) noexcept {
        if (this != &o) {
            Reset();
            _engine = std::exchange(o._engine, nullptr);
            _id = std::exchange(o._id, 0);
        }
        return *this;
    }
    explicit operator bool() const { return _engine != nullptr; }
    void Reset() {
        if (_engine) _engine->RemoveHook(_id);
        _engine = nullptr;
        _id = 0;
    }

private:
    Engine* _engine = nullptr;
    int _id = 0;
};

}  // namespace engine
