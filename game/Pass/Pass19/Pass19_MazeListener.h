#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"

// The level-19 ball: dragged like a level piece, with no walls; the first dragged frame that
// takes it below the maze reports the level and freezes the ball for good.
class Pass19_MazeListener : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // The local height the ball must go below (strictly).
    static constexpr float kExitHeight = -725.0f;

    void Awake() override;
    void Update() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;

    bool IsDown() const { return _isDown; }
    bool IsPlay() const { return _isPlay; }

private:
    engine::Vec3 _downPosition{};
    bool _isDown = false;
    bool _isPlay = true;
};
