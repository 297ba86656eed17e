/*
 * Wires the exit on the sliding sign and gives the sign its listener, without calling
 * UIPassBase::Awake. It therefore subscribes to BackPass and UnloadPass itself.
 */
#include "WindowLogic/Pass/UIPass5.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass5/Pass5_ExitImageEventListener.h"
#include "Tool/BindClick.h"
#include "engine/core/Lookup.h"

// Not the base set-up: the exit is "EXIT/EXITImage/ExitButton", there is no "Events/Buttons/ExitButton".
void UIPass5::Awake() {
    _pass = 5;
    BindClick<UIPassBase>(this, "EXIT/EXITImage/ExitButton", &UIPassBase::OnClickExit);
    engine::Lookup find(*this);
    if (engine::Node* sign = find.Node("EXIT/EXITImage")) sign->AddComponent<Pass5_ExitImageEventListener>();
    // The casts match the object to the base method; without these subscriptions this Awake would
    // leave both messages unhandled.
    _group.AddListener<HomeEventDefine::BackPass>(static_cast<UIPassBase*>(this), &UIPassBase::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::UnloadPass>(static_cast<UIPassBase*>(this), &UIPassBase::OnHandleEventMessage);
}
