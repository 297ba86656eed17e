#pragma once
#include <array>
#include <cstdint>

#include "WindowLogic/Pass/UIPassBase.h"

// Ten tube pictures, each turned at random; tapping turns them a quarter. When all ten stand
// at 0 the pipe is whole and the exit appears, for good.
class UIPass7 : public UIPassBase {
public:
    static constexpr size_t kTubeCount = 10;

    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    // Numbers the tubes 0-9 in child order and attaches their listeners, which report at once.
    void InitTube();

    const std::array<int32_t, kTubeCount>& Write() const { return _write; }

private:
    std::array<int32_t, kTubeCount> _answer{};  // home orientation of every tube
    std::array<int32_t, kTubeCount> _write{90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
    engine::NodeRef _tubes;
    engine::NodeRef _image;
    engine::NodeRef _exit;
};
