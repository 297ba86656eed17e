/*
 * Puts the balloon listener on its node and waits for the win message, which reveals the image and
 * the exit.
 */
#include "WindowLogic/Pass/UIPass12.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass12/Pass12_BalloonListener.h"
#include "engine/core/Lookup.h"

void UIPass12::Awake() {
    UIPassBase::Awake();
    _pass = 12;
    engine::Lookup find(*this);
    engine::Node* balloon = find.Node("Stab/Balloon");
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/Image")) _image = n->Ref();
    // Must come before the balloon is used, as a failed lookup leaves no node to add the listener
    // to.
    if (!find.Ok()) return;  // a broken template leaves the level inert
    balloon->AddComponent<Pass12_BalloonListener>();
    _group.AddListener<HomeEventDefine::Pass12_Win>(this, &UIPass12::OnHandleEventMessage);
}

void UIPass12::OnHandleEventMessage(const engine::IEventMessage* message) {
    // The base handler sees every message first, including those this level ignores.
    UIPassBase::OnHandleEventMessage(message);
    if (!engine::IsMessage<HomeEventDefine::Pass12_Win>(message)) return;
    if (_image) _image->SetActive(true);
    if (_exit) _exit->SetActive(true);
}
