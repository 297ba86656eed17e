#pragma once
#include <cstdint>

#include "engine/assets/AssetManager.h"
#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"

// Level select: one button per level from 1 to one past the highest cleared (at most 20).
class UISelectWindow : public engine::Component {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnHandleEventMessage(const engine::IEventMessage* message);
    void LoadPassUI();
    void OnClickSelectPass(int32_t pass);
    void OnClickBack();

private:
    engine::EventGroup _group;
    std::shared_ptr<engine::AssetHandle> _selectPassButton;
    engine::NodeRef _pass;
    int32_t _passMax = 0;
    int32_t _clearancePassMax = 0;
};
