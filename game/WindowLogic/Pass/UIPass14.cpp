/*
 * Counts Pass14_Expression messages: each one makes the seal image more transparent, and the fifth
 * makes the exit button clickable.
 */
#include "WindowLogic/Pass/UIPass14.h"

#include <algorithm>

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass14/Pass14_ExpressionLinstener.h"
#include "engine/core/Lookup.h"

void UIPass14::Awake() {
    UIPassBase::Awake();
    _pass = 14;
    _expressionNum = 0;
    InitUI();
}

void UIPass14::InitUI() {
    engine::Lookup find(*this);
    engine::Node* pieces = find.Node("Expression/Expression");
    auto* exit = find.Get<engine::Button>("Events/Buttons/ExitButton");
    auto* seal = find.Get<engine::Image>("Portal");
    if (!find.Ok()) return;  // a broken template leaves the level inert
    _exitButton = exit->RefAs<engine::Button>();
    _seal = seal->RefAs<engine::Image>();
    for (size_t i = 0; i < pieces->ChildCount(); ++i) pieces->Child(i)->AddComponent<Pass14_ExpressionLinstener>();
    // Subscribed only after the lookups succeed, so the handler starts with both references set.
    _group.AddListener<HomeEventDefine::Pass14_Expression>(this, &UIPass14::OnHandleEventMessage);
}

void UIPass14::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    if (!engine::IsMessage<HomeEventDefine::Pass14_Expression>(message)) return;
    _expressionNum += 1;
    FadeSeal();
    // Equality enables the button once, at the fifth message; later ones leave it alone.
    if (_expressionNum == 5) {
        if (auto* button = _exitButton.Get()) button->SetInteractable(true);
    }
}

void UIPass14::FadeSeal() {
    auto* seal = _seal.Get();
    if (!seal) return;
    engine::Color c = seal->GetColor();
    // The count is raised before this runs: 2 gives alpha 0.6 and 5 gives 0. A sixth message would
    // give -0.2, which max holds at 0.
    c.a = std::max(0.0f, 1.0f - static_cast<float>(_expressionNum) / 5.0f);
    seal->SetColor(c);
}
