#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/physics/TriggerHandler2D.h"

// A level-15 lamp: dragged freely until it touches the socket with its own tag, then it glides
// to its unit's origin in 0.5 s, takes its lit colour and reports.
class Pass15_LampListener : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IPointerUpHandler,
                            public engine::ITriggerHandler2D {
public:
    void Awake() override;
    void Update() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    bool IsDown() const { return _isDown; }
    bool IsPlay() const { return _isPlay; }

private:
    engine::Vec3 _downPosition{};
    bool _isDown = false;
    bool _isPlay = true;
};
