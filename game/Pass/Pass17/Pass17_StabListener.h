#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/physics/TriggerHandler2D.h"

// The level-17 spiked ball: follows the pointer while held, goes home on release or on touching
// a spike of its own tag, and sticks for good once it hits the balloon.
class Pass17_StabListener : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IPointerUpHandler,
                            public engine::ITriggerHandler2D {
public:
    // Where the ball waits, in its parent's space.
    static constexpr engine::Vec3 Home{347.0f, -876.0f, 0.0f};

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
