/*
 * Puts a listener on the "Image2" node under each lamp and counts Pass15_Lamp messages. The fifth
 * one activates the exit node. Awake clears the count before it wires the lamps and subscribes.
 */
#include "WindowLogic/Pass/UIPass15.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass15/Pass15_LampListener.h"
#include "engine/core/Lookup.h"

void UIPass15::Awake() {
    UIPassBase::Awake();
    _pass = 15;
    _lampNum = 0;
    InitUI();
    _group.AddListener<HomeEventDefine::Pass15_Lamp>(this, &UIPass15::OnHandleEventMessage);
}

void UIPass15::InitUI() {
    engine::Lookup find(*this);
    engine::Node* lamps = find.Node("Lamp/Lamp");
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (!find.Ok()) return;  // a broken template leaves the level inert
    for (size_t i = 0; i < lamps->ChildCount(); ++i) {
        // Each lamp has its own lookup, so one without "Image2" is skipped and the others are
        // still wired.
        engine::Lookup unit(lamps->Child(i));
        if (engine::Node* lamp = unit.Node("Image2")) lamp->AddComponent<Pass15_LampListener>();
    }
}

void UIPass15::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    if (!engine::IsMessage<HomeEventDefine::Pass15_Lamp>(message)) return;
    _lampNum += 1;
    if (_lampNum == 5 && _exit) _exit->SetActive(true);
}
