#pragma once
#include <cstdint>
#include <memory>

#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class Example;

// The game controller: one per running game (held by the engine's context), not a component. It switches to the home scene on
// request, turns screen-pixel distances into reference-canvas units, runs timed sequences for code
// that is not a component, and holds the rewarded-ad state.
class GameManager {
public:
    // The one controller; made on first use. The scale factors follow the window: each request
    // after a size change recomputes them.
    static GameManager* Instance();

    // Window-pixel distance to canvas units of the fitted (letterboxed) canvas, z unchanged: a
    // dragged piece stays under the pointer at every window shape.
    engine::Vec3 CoordinateTransformation(engine::Vec3 pos) const;
    float CoordinateTransformationX(float x) const;
    float CoordinateTransformationY(float y) const;

    // Runs a timed sequence on Behaviour (the start-up component), which survives scene loads.
    void StartTimedSequence(engine::Routine enumerator);

    void OnHandleEventMessage(const engine::IEventMessage* message);

    // Canvas units per window pixel; both equal, as the canvas keeps its aspect.
    float _xScale = 1.0f;
    float _yScale = 1.0f;
    // 0 until the home scene's preload loop has seen the ad service ready, then 1.
    int32_t _currExampleType = 0;
    // The rewarded-ad adapter once it has registered itself (spelt `_Example` elsewhere; a leading
    // underscore before a capital is reserved in C++).
    engine::ComponentRef<Example> _example;
    engine::EventGroup _group;
    engine::ComponentRef<engine::Component> Behaviour;

private:
    GameManager();
    void FitScales();

    int _scaledWidth = 0, _scaledHeight = 0;
    static std::unique_ptr<GameManager>& Slot();
};
