#pragma once
#include <optional>

#include "engine/assets/AssetManager.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// Start-up: configures the application, runs the content update, then hands over to the home
// scene and adds the sound player to its own node, which survives every scene load.
class Boot : public engine::Component {
public:
    void Configure(const nlohmann::json& settings, engine::TemplateContext& context) override;
    void Awake() override;
    void Start() override;

    engine::PlayMode PlayMode = engine::PlayMode::EditorSimulation;

    // A play mode chosen on the command line wins over the start-up scene's (empty: the scene's).
    static std::optional<engine::PlayMode> PlayModeOverride();

private:
    engine::Routine IE_Start();
};
