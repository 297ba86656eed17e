#include "WindowLogic/UIHomeWindow.h"

#include <SDL_keycode.h>

#include "Component/Data/SaveManager.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "WindowLogic/ConfirmPanel.h"
#include "engine/core/Engine.h"
#include "engine/core/Lookup.h"
#include "engine/input/Input.h"

namespace {
constexpr int kKeyK = 107;
}

void UIHomeWindow::Awake() {
    BindClick<UIHomeWindow>(this, "Events/Buttons/StartGameButton", &UIHomeWindow::OnClickStartGame);
    BindClick<UIHomeWindow>(this, "Events/Buttons/SelectLevelButton", &UIHomeWindow::OnClickSelectLevel);
    _group.AddListener<HomeEventDefine::CloseHome>(this, &UIHomeWindow::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::OpenHome>(this, &UIHomeWindow::OnHandleEventMessage);
    // Without its question the window resets and quits nothing.
    if (auto* confirm = engine::Lookup(*this).Get<ConfirmPanel>("Confirm")) _confirm = confirm->RefAs<ConfirmPanel>();
}

void UIHomeWindow::OnClickStartGame() {
    SoundEventDefine::PlayClick::SendEventMessage();
    HomeEventDefine::StartPass::SendEventMessage();
}

void UIHomeWindow::OnClickSelectLevel() {
    SoundEventDefine::PlayClick::SendEventMessage();
    HomeEventDefine::LoadSelect::SendEventMessage();
}

void UIHomeWindow::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<HomeEventDefine::CloseHome>(message)) {
        GetNode()->SetActive(false);
    } else if (engine::IsMessage<HomeEventDefine::OpenHome>(message)) {
        GetNode()->SetActive(true);
    }
}

// Only ticks while the window is shown, so K does nothing during a level or in level select. A
// stray key must not cost the player everything, so both keys only ask; the open question takes
// the keys itself.
void UIHomeWindow::Update() {
    ConfirmPanel* confirm = _confirm.Get();
    if (!confirm || confirm->IsOpen()) return;
    if (engine::Input::GetKeyDown(kKeyK)) {
        confirm->Open("重置进度？", [] { SaveManager::InitPassData(); });
    } else if (engine::Input::TakeKeyDown(SDLK_ESCAPE) || engine::Input::TakeKeyDown(SDLK_AC_BACK)) {
        // Where the program cannot end itself (a browser tab), back on home does nothing.
        if (!engine::Engine::HasCurrent() || !engine::Engine::Current().CanQuit()) return;
        confirm->Open("退出游戏？", [] {
            if (engine::Engine::HasCurrent()) engine::Engine::Current().RequestQuit();
        });
    }
}

void UIHomeWindow::OnDestroy() { _group.RemoveAllListener(); }
