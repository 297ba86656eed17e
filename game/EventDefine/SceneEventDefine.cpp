/*
 * Sends the scene change requests; GameManager listens for them and loads the home scene.
 */
#include "EventDefine/SceneEventDefine.h"

#include <memory>

void SceneEventDefine::ChangeToHomeScene::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<ChangeToHomeScene>());
}
void SceneEventDefine::ChangeToBattleScene::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<ChangeToBattleScene>());
}
