#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/input/PointerHandlers.h"
#include "engine/physics/TriggerHandler2D.h"

// A level-14 face piece: dragged while it is in play; touching the collider tagged
// "pass14_expression" takes it out of play and draws it into that node until it vanishes.
class Pass14_ExpressionLinstener : public engine::Component,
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
    engine::Routine IE_Move(engine::NodeRef tf);

    engine::Vec3 _downPosition{};
    bool _isDown = false;
    bool _isPlay = true;
};
