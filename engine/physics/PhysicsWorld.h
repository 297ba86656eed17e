// engine_physics: 2D triggers. Box and circle colliders and rigid bodies on nodes, stepped in
// Box2D each frame from their nodes' poses; enter and exit events go to the nodes' components
// after the step.
//
// Options: none (100 canvas units are a Box2D metre).
// Depends on: engine_core, engine_bus, engine_storage, engine_tween, engine_input; Box2D.
#pragma once
#include <cstddef>
#include <memory>

namespace engine {

class Engine;

// The 2D trigger world of one engine. Every physics step it takes each collider's pose from its
// node, steps Box2D, then hands the trigger enter and exit events to the components of both nodes,
// after the step and outside the solver. Canvas units are 1/100 of a Box2D metre.
class PhysicsWorld {
public:
    static constexpr float kUnitsPerMetre = 100.0f;

    // The world of this engine, created and hooked on FrameStep::Physics at the first call.
    // The engine's context owns it and it goes with the engine.
    static PhysicsWorld& Install(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Runs one physics step of dt seconds now (the frame does this in its step 2).
    void Step(float dt);
    // Colliders that currently have a body.
    size_t BodyCount() const;
    // Contacts that currently touch and are reported.
    size_t TouchingCount() const;

private:
    struct Impl;
    explicit PhysicsWorld(Engine& engine);

    Engine* _engine;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
