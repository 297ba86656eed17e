/*
 * Common behaviour of a level: a click on the exit saves the pass and announces the clearance,
 * while the node itself stays until BackPass or UnloadPass arrives.
 */
#include "WindowLogic/Pass/UIPassBase.h"

#include "Component/Data/GameData.h"
#include "Component/Data/SaveManager.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"

void UIPassBase::Awake() {
    BindClick<UIPassBase>(this, "Events/Buttons/ExitButton", &UIPassBase::OnClickExit);
    _group.AddListener<HomeEventDefine::BackPass>(this, &UIPassBase::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::UnloadPass>(this, &UIPassBase::OnHandleEventMessage);
}

// Both messages end the level the same way; a null or any other message leaves it alone.
void UIPassBase::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<HomeEventDefine::BackPass>(message) || engine::IsMessage<HomeEventDefine::UnloadPass>(message)) {
        engine::Node::Destroy(GetNode());
    }
}

void UIPassBase::OnClickExit() {
    SoundEventDefine::PlayClick::SendEventMessage();
    SaveManager::SavePassData(_pass);
    // The new PassData carries this level's number to the window, which keeps it for the next
    // load.
    auto data = std::make_shared<PassData>();
    data->pass = _pass;
    HomeEventDefine::ClearanceUI::SendEventMessage(data);
}

void UIPassBase::OnDestroy() { _group.RemoveAllListener(); }
