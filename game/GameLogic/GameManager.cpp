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
        slot->_currExampleType = 0;
    }
    // The window may be resized or made full screen at any time.
    slot->FitScales();
    return slot.get();
}

void GameManager::FitScales() {
    const int w = engine::Screen::Width(), h = engine::Screen::Height();
    if (w == _scaledWidth && h == _scaledHeight) return;
    _scaledWidth = w;
    _scaledHeight = h;
    // The canvas is fitted keeping its aspect, so one factor serves both axes; the screen's own
    // width and height would make drags lag whenever the picture is letterboxed.
    _xScale = _yScale = engine::Screen::CanvasUnitsPerPixel();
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
