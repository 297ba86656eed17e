#pragma once
#include <cstdint>

#include "WindowLogic/Pass/UIPassBase.h"

// Two picture pieces are dragged into their gaps; when both are home the exit appears.
class UIPass3 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    int32_t SuccessNum() const { return _successNum; }

private:
    int32_t _successNum = 0;
    engine::NodeRef _exit;
    engine::NodeRef _images;
};
