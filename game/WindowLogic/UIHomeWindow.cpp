#include "WindowLogic/UIHomeWindow.h"

#include "Component/Data/SaveManager.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/input/Input.h"

namespace {
constexpr int kKeyK = 107;
}

void UIHomeWindow::Awake() {
    BindClick<UIHomeWindow>(this, "Events/Buttons/StartGameButton", &UIHomeWindow::OnClickStartGame);
    BindClick<UIHomeWindow>(this, "Events/Buttons/SelectLevelButton", &UIHomeWindow::OnClickSelectLevel);
    _group.AddListener<HomeEventDefine::CloseHome>(this, &UIHomeWindow::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::OpenHome>(this, &UIHomeWindow::OnHandleEventMessage);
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

// Only ticks while the window is shown, so K does nothing during a level or in level select.
void UIHomeWindow::Update() {
    if (engine::Input::GetKeyDown(kKeyK)) SaveManager::InitPassData();
}

void UIHomeWindow::OnDestroy() { _group.RemoveAllListener(); }
