#pragma once
#include <cstdint>

#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"

// Base of every level component: wires the exit, reports the clearance, and removes the level
// on back or next.
class UIPassBase : public engine::Component {
public:
    // Set-up: exit wiring, then BackPass and UnloadPass listeners. Levels call this first.
    void Awake() override;
    void OnDestroy() override;
    virtual void OnHandleEventMessage(const engine::IEventMessage* message);
    virtual void OnClickExit();

    int32_t Pass() const { return _pass; }

protected:
    engine::EventGroup _group;
    int32_t _pass = 0;
};
