/*
 * Puts a listener on the ball and shows the exit when a Pass17_Stab message arrives. No count is
 * kept, so one message is enough and a repeat only activates the same node again.
 */
#include "WindowLogic/Pass/UIPass17.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass17/Pass17_StabListener.h"
#include "engine/core/Lookup.h"

void UIPass17::Awake() {
    UIPassBase::Awake();
    _pass = 17;
    _group.AddListener<HomeEventDefine::Pass17_Stab>(this, &UIPass17::OnHandleEventMessage);
    InitUI();
}

void UIPass17::InitUI() {
    engine::Lookup find(*this);
    engine::Node* ball = find.Node("Stab/StabImage");
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (!find.Ok()) return;  // a broken template leaves the level inert
    ball->AddComponent<Pass17_StabListener>();
}

void UIPass17::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    if (!engine::IsMessage<HomeEventDefine::Pass17_Stab>(message)) return;
    // _exit stays empty when its node was not found, and the message then has no effect.
    if (_exit) _exit->SetActive(true);
}
