#include "Pass/Pass16/Pass16_FishListener.h"

#include "EventDefine/HomeEventDefine.h"

void Pass16_FishListener::OnPointerDown(const engine::PointerEvent&) {
    engine::Node* self = GetNode();
    // The level takes the fish off its list before the send returns.
    HomeEventDefine::Pass15_Fish::SendEventMessage(self->Ref());
    if (engine::Node* parent = self->Parent())
        if (engine::Node* normal = parent->FindChild("Image1")) normal->SetActive(false);
    self->SetActive(false);
}
