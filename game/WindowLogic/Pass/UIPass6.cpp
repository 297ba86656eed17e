#include "WindowLogic/Pass/UIPass6.h"

#include "Tool/BindClick.h"
#include "Tool/ImageEventListener.h"
#include "engine/core/Lookup.h"

void UIPass6::Awake() {
    UIPassBase::Awake();
    _pass = 6;
    engine::Lookup find(*this);
    engine::Node* exit = find.Node("Events/Buttons/ExitButton");
    engine::Node* black = find.Node("Events/Images/BlaceImage");
    engine::Node* white = find.Node("Events/Images/WhiteImage");
    engine::Button* hide = find.Get<engine::Button>("Events/Buttons/HideButton");
    if (!find.Ok()) return;  // a broken template leaves the level inert
    _exitButton = exit->Ref();
    black->AddComponent<ImageEventListener>();
    white->AddComponent<ImageEventListener>();
    _hideButton = hide->RefAs<engine::Button>();
    // Optional art: a template without it still plays.
    if (engine::Node* stone = GetNode()->Find("Board/Stones/Stone03")) _missingStone = stone->Ref();
    BindClick<UIPass6>(this, "Events/Buttons/HideButton", &UIPass6::OnClickHide);
}

// Once and for good; no sound of its own.
void UIPass6::OnClickHide() {
    if (engine::Button* hide = _hideButton.Get()) hide->GetNode()->SetActive(false);
    if (engine::Node* exit = _exitButton.Get()) exit->SetActive(true);
    if (engine::Node* stone = _missingStone.Get()) stone->SetActive(true);
}
