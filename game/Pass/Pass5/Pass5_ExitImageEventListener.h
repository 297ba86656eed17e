#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"

// The level-5 sign: while the pointer that pressed it is held, it follows the pointer's
// horizontal movement only, and stays within -378 ... 378 of local x.
class Pass5_ExitImageEventListener : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    static constexpr float kMaxX = 378.0f;

    void Awake() override;
    void Update() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;

    bool IsDown() const { return _isDown; }

private:
    engine::Vec3 _downPosition{};
    bool _isDown = false;
};
