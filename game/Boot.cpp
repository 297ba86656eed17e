/*
 * Takes the program from its first scene to the home scene, with PlayMode as the shared state.
 * Configure fills it from the scene's settings, Awake lets a start-up override replace it, so
 * Configure must run first, and the coroutine begun in Start passes it to the patch operation.
 */
#include "Boot.h"

#include <string>

#include "Component/Sound/GameSound.h"
#include "EventDefine/SceneEventDefine.h"
#include "GameLogic/GameManager.h"
#include "PatchLogic/PatchOperation.h"
#include "engine/core/TemplateContext.h"
#include "engine/bus/EventBus.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/StartupSettings.h"

std::optional<engine::PlayMode> Boot::PlayModeOverride() { return engine::Context::Current().Startup().playMode; }

void Boot::Configure(const nlohmann::json& settings, engine::TemplateContext& context) {
    const int mode = context.Int(settings, "PlayMode", 0);
    if (mode < 0 || mode > 3) {
        context.Fail("\"PlayMode\" must be 0 to 3");
        return;
    }
    // Reached only with 0 to 3, so the cast stays in range; a 4 is reported above and leaves
    // PlayMode unchanged.
    PlayMode = static_cast<engine::PlayMode>(mode);
}

// Keeps the node before IE_Start sends the scene change, since that coroutine still adds GameSound
// to it afterwards.
void Boot::Awake() {
    if (PlayModeOverride()) PlayMode = *PlayModeOverride();
    engine::Log::Debug(std::string("资源系统运行模式：") + engine::PlayModeName(PlayMode));
    auto& app = engine::Engine::Current();
    app.SetTargetFrameRate(60);
    app.SetRunInBackground(true);
    app.KeepAcrossScenes(GetNode());
}

void Boot::Start() { StartCoroutine(IE_Start()); }

engine::Routine Boot::IE_Start() {
    // Step 1: controller, bus, asset manager, update window, update flow.
    GameManager::Instance()->Behaviour = RefAs<engine::Component>();
    // The bus must be up before the window and the operation, which exchange messages over it.
    engine::EventBus::Initialize();
    engine::AssetManager::Initialize();
    auto window = engine::AssetManager::LoadBuiltinTemplate("PatchWindow");
    window->InstantiateSync(nullptr);
    auto operation = std::make_shared<PatchOperation>("DefaultPackage", engine::BuildPipelineName(engine::BuildPipeline::BuiltinPipeline), PlayMode);
    engine::AssetManager::StartOperation(operation);
    co_await engine::WaitForOperation(operation);

    // Step 2: the package is ready; hand over to the home scene, then start the sound player.
    auto package = engine::AssetManager::GetPackage("DefaultPackage");
    // Set before the message below, so the default package is in place when the home scene loads.
    engine::AssetManager::SetDefaultPackage(package);
    SceneEventDefine::ChangeToHomeScene::SendEventMessage();
    GetNode()->AddComponent<GameSound>();
}
