#pragma once
#include "engine/assets/AssetManager.h"
#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// Runs the home scene: places every window and level on the canvas and keeps a rewarded ad
// loaded ahead of the player's requests.
class SceneHome : public engine::Component {
public:
    void Configure(const nlohmann::json& settings, engine::TemplateContext& context) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnHandleEventMessage(const engine::IEventMessage* message);
    // Makes sure the level window exists.
    void LoadPassUI();
    engine::Routine IE_LoadRewardAd();

    engine::NodeRef CanvasDesktop;

private:
    void LoadPassTemplate(int32_t pass);

    engine::EventGroup _group;
    std::shared_ptr<engine::AssetHandle> _windowHandle;
    // Spelt `_UISelect` and `_PassUI` elsewhere; a leading underscore before a capital is reserved.
    std::shared_ptr<engine::AssetHandle> _uiSelect;
    std::shared_ptr<engine::AssetHandle> _passUI;
};
