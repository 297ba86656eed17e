/*
 * Builds a small canvas under the persistent root, a rounded pill with a text in it, and destroys
 * it when its time runs out. Show looks for a notice through Current and reuses it, so the node's
 * name is what keeps it to one at a time. Update counts `_left` down and asks the engine to wake
 * again until then.
 */
#include "engine/ui/NoticeLayer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

NoticeLayer* NoticeLayer::Current() {
    Node* root = Engine::Current().PersistentRoot()->Find(kNodeName);
    // A notice already being destroyed counts as none, so Show builds a new one instead of writing
    // to a node about to go.
    return root && !root->IsDestroying() ? root->GetComponent<NoticeLayer>() : nullptr;
}

NoticeLayer* NoticeLayer::Show(const std::string& text, const std::string& font) {
    if (NoticeLayer* shown = Current()) {
        // The path must match the names given to the children below; neither lookup is tested for
        // null.
        shown->GetNode()->Find("Pill/Text")->GetComponent<Text>()->SetText(text);
        shown->_left = kSeconds;
        return shown;
    }
    Node* root = Engine::Current().PersistentRoot()->CreateChild(kNodeName);
    root->SetSize({1440.0f, 3168.0f});
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(kSortingOrder);

    Node* pill = root->CreateChild("Pill");
    pill->SetLocalPosition({0.0f, -1100.0f, 0.0f});
    pill->SetSize({900.0f, 150.0f});
    auto* back = pill->AddComponent<Image>();
    back->SetColor({0.0f, 0.0f, 0.0f, 0.7f});
    back->SetShape(Image::Shape::Rounded);
    // Half the pill's height of 150, so its ends are half circles.
    back->SetRadius(75.0f);
    back->SetRaycastTarget(false);

    Node* label = pill->CreateChild("Text");
    label->SetSize({860.0f, 130.0f});
    auto* t = label->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(64.0f);
    t->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    t->SetFont(font);
    t->SetWrap(false);
    t->SetRaycastTarget(false);
    return root->AddComponent<NoticeLayer>();
}

const std::string& NoticeLayer::GetText() const { return GetNode()->Find("Pill/Text")->GetComponent<Text>()->GetText(); }

void NoticeLayer::Update() {
    _left -= Time::deltaTime();
    if (_left <= 0.0f) {
        Node::Destroy(GetNode());
        return;
    }
    // Keeps the idle window loop stepping until it is gone.
    Engine::Current().WakeIn(std::min(_left, 0.1f));
}

}  // namespace engine
