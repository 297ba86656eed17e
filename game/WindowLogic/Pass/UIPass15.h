#pragma once
#include <cstdint>

#include "WindowLogic/Pass/UIPassBase.h"

// Lamps are dragged onto the sockets that match them; the exit appears when five are lit.
class UIPass15 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    int32_t LampNum() const { return _lampNum; }

private:
    void InitUI();

    int32_t _lampNum = 0;
    engine::NodeRef _exit;
};
