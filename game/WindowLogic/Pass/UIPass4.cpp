/*
 * Opens and locks the exit button as the magnifier reports entering and leaving. Both messages
 * arrive at one handler, which passes the new state to SetExitOpen. Awake makes the magnifier
 * draggable, wires the exit's click and subscribes once both nodes are known to exist.
 */
#include "WindowLogic/Pass/UIPass4.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass4/Pass4_MagnifierImage.h"
#include "Tool/ImageEventListener.h"
#include "engine/core/Lookup.h"
#include "engine/ui/Image.h"

void UIPass4::Awake() {
    UIPassBase::Awake();
    _pass = 4;
    engine::Lookup find(*this);
    engine::Node* magnifier = find.Node("Events/Images/MagnifierImage");
    engine::Button* exit = find.Get<engine::Button>("Events/ExitButton");
    if (!find.Ok()) return;  // a broken template leaves the level inert
    magnifier->AddComponent<ImageEventListener>();
    magnifier->AddComponent<Pass4_MagnifierImage>();
    // Kept for SetExitOpen, which runs on messages that come after Awake has returned.
    _exitButton = exit->RefAs<engine::Button>();
    auto self = RefAs<UIPass4>();
    // This exit is not the base's "Events/Buttons/ExitButton", so it is wired here.
    exit->AddClickListener([self] {
        if (UIPass4* level = self.Get()) level->OnClickExit();
    });
    _group.AddListener<HomeEventDefine::Pass4_MagnifierEnter>(this, &UIPass4::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::Pass4_MagnifierExit>(this, &UIPass4::OnHandleEventMessage);
}

void UIPass4::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    // Unlike a counter, the state follows the latest message: enter, exit, enter leaves the exit
    // open.
    if (engine::IsMessage<HomeEventDefine::Pass4_MagnifierEnter>(message)) {
        SetExitOpen(true);
    } else if (engine::IsMessage<HomeEventDefine::Pass4_MagnifierExit>(message)) {
        SetExitOpen(false);
    }
}

void UIPass4::SetExitOpen(bool open) {
    engine::Button* exit = _exitButton.Get();
    if (!exit) return;
    exit->SetInteractable(open);
    // The picture's pointer input follows the button; an exit without an Image still has its
    // button switched.
    if (auto* image = exit->GetNode()->GetComponent<engine::Image>()) image->SetRaycastTarget(open);
}
