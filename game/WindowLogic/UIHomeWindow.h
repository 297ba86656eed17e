#pragma once
#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"

// The home window: start the game or open level selection; K resets the progress.
class UIHomeWindow : public engine::Component {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnHandleEventMessage(const engine::IEventMessage* message);
    void OnClickStartGame();
    void OnClickSelectLevel();

private:
    engine::EventGroup _group;
};
