#pragma once
#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"

class ConfirmPanel;

// The home window: start the game or open level selection. K asks whether to reset the progress,
// Escape (or the back key) whether to quit; the question is the panel "Confirm".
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
    engine::ComponentRef<ConfirmPanel> _confirm;
};
