/*
 * Keeps the last known colour of each wing segment and compares the whole set with a fixed answer.
 * Awake seeds the colours from the images and then subscribes; from there each butterfly message
 * updates one entry and triggers the comparison.
 */
#include "WindowLogic/Pass/UIPass11.h"

#include <string>

#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass11/Pass11_ButterflyListener.h"
#include "engine/core/Lookup.h"
#include "engine/ui/Image.h"

namespace {
constexpr engine::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

// Entry i equals entry 9 - i: 0 and 9 are black, 1 and 8 white.
UIPass11::UIPass11() : _answer{kBlack, kWhite, kBlack, kWhite, kBlack, kBlack, kWhite, kBlack, kWhite, kBlack} {}

void UIPass11::Awake() {
    UIPassBase::Awake();
    _pass = 11;
    // Unreported segments hold (0, 0, 0, 0), which matches no answer colour.
    _write.assign(_answer.size(), engine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    engine::Lookup find(*this);
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/Image")) _image = n->Ref();
    if (engine::Node* n = find.Node("Butterfly/Butterfly/Butterfly")) _butterfly = n->Ref();
    if (!find.Ok()) return;  // a broken template leaves the level inert
    InitButterfly();
    _group.AddListener<HomeEventDefine::Pass11_ButterflyColor>(this, &UIPass11::OnHandleEventMessage);
}

void UIPass11::InitButterfly() {
    engine::Node* container = _butterfly.Get();
    if (!container) return;
    for (size_t i = 0; i < container->ChildCount(); ++i) {
        engine::Node* segment = container->Child(i);
        // The name is the child's position, the same number that indexes _write and _answer.
        segment->SetName(std::to_string(i));
        segment->AddComponent<Pass11_ButterflyListener>();
        // More than ten segments: the extra ones toggle but are not part of the answer.
        if (i < _write.size()) {
            // Seeding from the image means a segment that already shows its answer colour needs no
            // tap.
            if (auto* image = segment->GetComponent<engine::Image>()) _write[i] = image->GetColor();
        }
    }
}

void UIPass11::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    const auto* color = engine::IsMessage<HomeEventDefine::Pass11_ButterflyColor>(message)
                            ? static_cast<const HomeEventDefine::Pass11_ButterflyColor*>(message)
                            : nullptr;
    if (!color) return;
    auto wing = engine::DataAs<Pass11_Butterfly>(color->Data);
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. Index 10 or above is dropped, as the answer has ten entries.
    if (!wing || wing->index < 0 || static_cast<size_t>(wing->index) >= _write.size()) return;
    _write[static_cast<size_t>(wing->index)] = wing->color;
    // One mismatch ends the check, and a later mismatch hides nothing already shown.
    for (size_t i = 0; i < _answer.size(); ++i)
        if (!(_write[i] == _answer[i])) return;
    if (_image) _image->SetActive(true);
    if (_exit) _exit->SetActive(true);
}
