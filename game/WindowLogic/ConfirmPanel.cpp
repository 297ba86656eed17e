/*
 * Asks a question and holds one pending action until it is answered. Buttons and keys end in the
 * same two click handlers, and both handlers go through Close, which drops the action and hides
 * the node.
 */
#include "WindowLogic/ConfirmPanel.h"

#include <SDL_keycode.h>

#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/core/Lookup.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"

void ConfirmPanel::Awake() {
    BindClick<ConfirmPanel>(this, "Panel/ConfirmButton", &ConfirmPanel::OnClickConfirm);
    BindClick<ConfirmPanel>(this, "Panel/CancelButton", &ConfirmPanel::OnClickCancel);
}

void ConfirmPanel::Open(const std::string& question, std::function<void()> onConfirm) {
    engine::Lookup find(*this);
    if (auto* text = find.Get<engine::Text>("Panel/Text")) text->SetText(question);
    // Opening again before an answer replaces the earlier action without running it.
    _onConfirm = std::move(onConfirm);
    GetNode()->SetActive(true);
}

bool ConfirmPanel::IsOpen() const { return GetNode()->ActiveInHierarchy(); }

void ConfirmPanel::Close() {
    _onConfirm = nullptr;
    GetNode()->SetActive(false);
}

void ConfirmPanel::OnClickConfirm() {
    SoundEventDefine::PlayClick::SendEventMessage();
    // Closed before acting, so the action may open the panel again.
    auto action = std::move(_onConfirm);
    // Close clears _onConfirm, so the action has to be moved out before this call.
    Close();
    if (action) action();
}

void ConfirmPanel::OnClickCancel() {
    SoundEventDefine::PlayClick::SendEventMessage();
    Close();
}

// Ticks only while open.
void ConfirmPanel::Update() {
    using engine::Input;
    // Cancel is tested first, so it wins when both kinds of key go down in one frame.
    if (Input::TakeKeyDown(SDLK_ESCAPE) || Input::TakeKeyDown(SDLK_AC_BACK)) {
        OnClickCancel();
    } else if (Input::TakeKeyDown(SDLK_RETURN) || Input::TakeKeyDown(SDLK_KP_ENTER)) {
        OnClickConfirm();
    }
}
