#include "GameLogic/GameManager.h"

#include <cassert>

#include "EventDefine/SceneEventDefine.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace {
// The controller of the running game, held by the engine's context.
struct ControllerSlot {
    std::unique_ptr<GameManager> controller;
};
}  // namespace

std::unique_ptr<GameManager>& GameManager::Slot() { return engine::Context::Current().Get<ControllerSlot>().controller; }

GameManager* GameManager::Instance() {
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new GameManager());
        slot->_xScale = 1440.0f / static_cast<float>(engine::Screen::Width());
        slot->_yScale = 3168.0f / static_cast<float>(engine::Screen::Height());
        slot->_currExampleType = 0;
    }
    return slot.get();
}

GameManager::GameManager() {
    _group.AddListener<SceneEventDefine::ChangeToHomeScene>(this, &GameManager::OnHandleEventMessage);
    _group.AddListener<SceneEventDefine::ChangeToBattleScene>(this, &GameManager::OnHandleEventMessage);
}

engine::Vec3 GameManager::CoordinateTransformation(engine::Vec3 pos) const {
    return {pos.x * _xScale, pos.y * _yScale, pos.z};
}

float GameManager::CoordinateTransformationX(float x) const { return _xScale * x; }
float GameManager::CoordinateTransformationY(float y) const { return _yScale * y; }

void GameManager::StartTimedSequence(engine::Routine enumerator) {
    engine::Component* host = Behaviour.Get();
    assert(host && "GameManager::Behaviour is not set. Did Boot start?");
    if (host) host->StartCoroutine(std::move(enumerator));
}

void GameManager::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<SceneEventDefine::ChangeToHomeScene>(message)) {
        // The scene handle is neither kept nor released.
        engine::AssetManager::LoadSceneAsync("scene_home", engine::SceneLoadMode::Single, 100);
    } else if (engine::IsMessage<SceneEventDefine::ChangeToBattleScene>(message)) {
        // Registered, no action.
    }
}
