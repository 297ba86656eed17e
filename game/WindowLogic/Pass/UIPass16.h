#pragma once
#include <cstdint>
#include <vector>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/core/Routine.h"

// One fish at a time puffs up for 0.4 s; five puffed fish tapped show the exit. A row of five
// slots under the tank fills one per catch, so the count the level keeps is seen.
class UIPass16 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    const std::vector<engine::NodeRef>& Fishs() const { return _fishs; }
    int32_t FishNum() const { return _fishNum; }

private:
    void InitUI();
    engine::Routine IE_FishAnim();

    // The puffed picture ("Image2") of every fish not caught yet.
    std::vector<engine::NodeRef> _fishs;
    int32_t _fishNum = 0;
    bool _isFish = false;
    engine::NodeRef _exit;
    // The filled picture ("Caught") of each slot of the catch row, in order.
    std::vector<engine::NodeRef> _catches;
};
