#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/physics/TriggerHandler2D.h"

// The level-12 balloon: follows the pointer while held; letting go or touching any trigger
// piece sends it home. The first dragged frame above the limit wins, and then it is done.
class Pass12_BalloonListener : public engine::Component,
                               public engine::IPointerDownHandler,
                               public engine::IPointerUpHandler,
                               public engine::ITriggerHandler2D {
public:
    static constexpr engine::Vec3 HomePosition{263.0f, -1006.0f, 0.0f};
    static constexpr float WinHeight = 850.0f;

    void Awake() override;
    void Update() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    bool IsDown() const { return _isDown; }
    bool IsWin() const { return _isWin; }

private:
    engine::Vec3 _downPosition{};
    bool _isDown = false;
    bool _isWin = false;
};
