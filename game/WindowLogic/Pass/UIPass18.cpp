/*
 * Binds each calculator key to a number and appends that number to the display when the key is
 * clicked. Nothing is calculated or compared, and no click here touches the exit. The white block
 * gets its own listener and takes no part in the display.
 */
#include "WindowLogic/Pass/UIPass18.h"

#include <string>

#include "EventDefine/SoundEventDefine.h"
#include "Tool/ImageEventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Lookup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void UIPass18::Awake() {
    UIPassBase::Awake();
    _pass = 18;
    InitUI();
}

void UIPass18::InitUI() {
    engine::Lookup find(*this);
    auto* text = find.Get<engine::Text>("Calculator/Calculator2/Image/NumText");
    engine::Node* keys = find.Node("Calculator/Calculator3");
    engine::Node* block = find.Node("Calculator4/Image");
    if (!find.Ok()) return;  // a broken template leaves the level inert
    _numText = text->RefAs<engine::Text>();
    text->SetText("");
    // The handlers hold this reference instead of a raw pointer, so a click that finds the level
    // gone does nothing.
    auto self = RefAs<UIPass18>();
    for (size_t k = 0; k < keys->ChildCount(); ++k) {
        engine::Node* key = keys->Child(k);
        auto* button = key->GetComponent<engine::Button>();
        if (!button) {
            engine::Log::Error("UIPass18", "no button on key " + key->Path());
            continue;
        }
        // Numbers follow child order, so the first key appends "1" and the third "3".
        const int index = static_cast<int>(k) + 1;
        button->AddClickListener([self, index] {
            if (UIPass18* level = self.Get()) level->OnClickCalculator(index);
        });
    }
    block->AddComponent<ImageEventListener>();
}

void UIPass18::OnClickCalculator(int i) {
    SoundEventDefine::PlayClick::SendEventMessage();
    engine::Text* text = _numText.Get();
    if (!text) return;
    // Fourteen characters plus one digit make fifteen, and the erase below brings the display back
    // to fourteen.
    std::string shown = text->GetText() + std::to_string(i);
    // The display scrolls: at exactly fifteen characters the oldest one goes.
    if (shown.size() == 15) shown.erase(0, 1);
    text->SetText(std::move(shown));
}
