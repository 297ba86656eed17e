#pragma once
#include <array>
#include <vector>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/core/Math.h"

// A butterfly of ten wing segments, each tapped black or white; when the colours read as the
// symmetric answer the exit and its image appear, and stay.
class UIPass11 : public UIPassBase {
public:
    UIPass11();
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    const std::vector<engine::Color>& Write() const { return _write; }

private:
    void InitButterfly();

    std::array<engine::Color, 10> _answer;
    std::vector<engine::Color> _write;
    engine::NodeRef _exit;
    engine::NodeRef _image;
    engine::NodeRef _butterfly;  // the segment container
};
