/*
 * Builds the list of playable levels afresh whenever the window is enabled. LoadSelect activates
 * the node, OnEnable then reads the stored progress, and LoadPassUI replaces the buttons. A tap
 * hides the window and sends SelectPass with the chosen number; back returns to the home window.
 */
#include "WindowLogic/UISelectWindow.h"

#include <string>

#include "Component/Data/GameData.h"
#include "Component/Data/SaveManager.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/core/Lookup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void UISelectWindow::Awake() {
    _passMax = PassCount;
    BindClick<UISelectWindow>(this, "Events/Buttons/BackButton", &UISelectWindow::OnClickBack);
    engine::Lookup find(*this);
    if (engine::Node* container = find.Node("Events/Buttons/Pass")) _pass = container->Ref();
    // Loaded once and kept until OnDestroy, since each rebuild makes its buttons from it.
    _selectPassButton = engine::AssetManager::LoadAssetSync("SelectPassButton");
    _group.AddListener<HomeEventDefine::LoadSelect>(this, &UISelectWindow::OnHandleEventMessage);
}

void UISelectWindow::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<HomeEventDefine::LoadSelect>(message)) GetNode()->SetActive(true);
}

void UISelectWindow::OnEnable() {
    _clearancePassMax = SaveManager::LoadPassData();
    LoadPassUI();
}

void UISelectWindow::LoadPassUI() {
    engine::Node* container = _pass.Get();
    if (!container || !_selectPassButton) return;
    // The old buttons go at the frame's end; until then the grid skips nodes being destroyed.
    std::vector<engine::Node*> old;
    // The children are collected first, so that destroying them cannot disturb the walk by index.
    for (size_t i = 0; i < container->ChildCount(); ++i) old.push_back(container->Child(i));
    for (engine::Node* n : old) engine::Node::Destroy(n);
    // Widened: the progress is clamped when read, but + 1 must not overflow whatever it holds.
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(_passMax, int64_t{_clearancePassMax} + 1));
    auto self = RefAs<UISelectWindow>();
    for (int32_t i = 1; i <= count; ++i) {
        engine::Node* button = _selectPassButton->InstantiateSync(container);
        // A button that could not be made is skipped without shifting the others, which keep their
        // own numbers.
        if (!button) continue;
        // Every button is the same template, so only the first reports what it lacks.
        engine::Button* click = nullptr;
        engine::Text* text = nullptr;
        if (i == 1) {
            engine::Lookup find(button);
            click = find.Get<engine::Button>("");
            text = find.Get<engine::Text>("Text");
        } else {
            click = button->GetComponent<engine::Button>();
            engine::Node* label = button->Find("Text");
            text = label ? label->GetComponent<engine::Text>() : nullptr;
        }
        if (click)
            click->AddClickListener([self, i] {
                if (auto* w = self.Get()) w->OnClickSelectPass(i);
            });
        if (text) text->SetText(std::to_string(i));
    }
}

void UISelectWindow::OnClickSelectPass(int32_t pass) {
    SoundEventDefine::PlayClick::SendEventMessage();
    GetNode()->SetActive(false);
    auto data = std::make_shared<PassData>();
    data->pass = pass;
    HomeEventDefine::SelectPass::SendEventMessage(data);
}

void UISelectWindow::OnClickBack() {
    SoundEventDefine::PlayClick::SendEventMessage();
    HomeEventDefine::OpenHome::SendEventMessage();
    GetNode()->SetActive(false);
}

void UISelectWindow::OnDestroy() {
    _group.RemoveAllListener();
    // The asset is released only if loading gave one, and the pointer is cleared so that it cannot
    // be released twice.
    if (_selectPassButton) {
        _selectPassButton->Release();
        _selectPassButton.reset();
    }
}
