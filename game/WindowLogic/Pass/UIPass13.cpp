#include "WindowLogic/Pass/UIPass13.h"

#include <string>

#include "EventDefine/SoundEventDefine.h"
#include "engine/core/Lookup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace {
// The frame round the sum keeps its gold for the right pair; a wrong one turns it red, so the
// two never look alike.
constexpr engine::Color kRightTint{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kWrongTint{1.0f, 90.0f / 255.0f, 74.0f / 255.0f, 1.0f};
}  // namespace

void UIPass13::Awake() {
    UIPassBase::Awake();
    _pass = 13;
    _currNum = 0;
    InitUI();
}

void UIPass13::InitUI() {
    engine::Lookup find(*this);
    engine::Node* digits = find.Node("Count/Digit");
    auto* text1 = find.Get<engine::Text>("Count/Count/Image1/TextNum1");
    auto* text2 = find.Get<engine::Text>("Count/Count/Image2/TextNum2");
    engine::Node* image = find.Node("Events/Buttons/Image");
    engine::Node* exit = find.Node("Events/Buttons/ExitButton");
    if (!find.Ok()) return;  // a broken template leaves the level inert
    _numText1 = text1->RefAs<engine::Text>();
    _numText2 = text2->RefAs<engine::Text>();
    _image = image->Ref();
    _exit = exit->Ref();
    auto self = RefAs<UIPass13>();
    for (size_t k = 0; k < digits->ChildCount(); ++k) {
        const int num = static_cast<int>(k) + 1;
        engine::Lookup key(digits->Child(k));
        auto* label = key.Get<engine::Text>("Text");
        auto* button = key.Get<engine::Button>("");
        if (!key.Ok()) continue;  // a key without its label or button does nothing
        label->SetText(std::to_string(num));
        button->AddClickListener([self, num] {
            if (UIPass13* level = self.Get()) level->OnClickDigit(num);
        });
    }
}

void UIPass13::OnClickDigit(int num) {
    SoundEventDefine::PlayClick::SendEventMessage();
    if (_currNum == 0) {
        _num1 = num;
        if (auto* t = _numText1.Get()) t->SetText(std::to_string(num));
        _currNum = 1;
        return;
    }
    // Every further press replaces the second number and is judged again.
    _num2 = num;
    if (auto* t = _numText2.Get()) t->SetText(std::to_string(num));
    const bool right = _num1 - _num2 == 5;
    if (_image) {
        if (auto* frame = _image->GetComponent<engine::Image>()) frame->SetColor(right ? kRightTint : kWrongTint);
        _image->SetActive(true);
    }
    if (right) {
        if (_exit) _exit->SetActive(true);
    } else {
        // Not cancelled by a later right answer: the attempt clears a second after this press.
        Invoke([this] { RefreshText(); }, 1.0f);
    }
}

void UIPass13::RefreshText() {
    if (auto* t = _numText1.Get()) t->SetText("");
    if (auto* t = _numText2.Get()) t->SetText("");
    _num2 = 0;
    _currNum = 0;
    _num1 = 0;
    if (_image) _image->SetActive(false);
}
