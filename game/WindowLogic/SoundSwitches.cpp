/*
 * Shows two stored switches as coloured, labelled buttons and flips them on a tap. The component
 * keeps no copy of their state: Flip writes to the store, announces the change, and Refresh reads
 * both switches back.
 */
#include "WindowLogic/SoundSwitches.h"

#include "Component/Data/SaveManager.h"
#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {
// Each channel is the hex byte divided by 255: 3B is 59, and 59 / 255 gives 0.231.
const engine::Color kOn{0.231f, 0.647f, 0.361f, 1.0f};   // #3BA55C
const engine::Color kOff{0.62f, 0.62f, 0.62f, 1.0f};     // #9E9E9E

// Image and label are each optional, so a button lacking one still shows its state through the
// other.
void Show(engine::Node* button, const char* name, bool on) {
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>()) image->SetColor(on ? kOn : kOff);
    if (engine::Node* label = button->Find("Text"))
        if (auto* text = label->GetComponent<engine::Text>()) text->SetText(std::string(name) + (on ? "：开" : "：关"));
}
}  // namespace

void SoundSwitches::Awake() {
    BindClick<SoundSwitches>(this, "MusicButton", &SoundSwitches::OnClickMusic);
    BindClick<SoundSwitches>(this, "SoundButton", &SoundSwitches::OnClickSound);
    Refresh();
}

// Picks up switches that were changed in the store while the window was hidden.
void SoundSwitches::OnEnable() { Refresh(); }

void SoundSwitches::Refresh() {
    Show(GetNode()->Find("MusicButton"), "音乐", SaveManager::LoadSwitch(SaveManager::MusicKey));
    Show(GetNode()->Find("SoundButton"), "音效", SaveManager::LoadSwitch(SaveManager::SoundKey));
}

void SoundSwitches::Flip(const char* key) {
    SaveManager::SaveSwitch(key, !SaveManager::LoadSwitch(key));
    SoundEventDefine::SwitchChanged::SendEventMessage();
    // After the change: switching sounds off is silent, switching them on answers with a click.
    SoundEventDefine::PlayClick::SendEventMessage();
    Refresh();
}

void SoundSwitches::OnClickMusic() { Flip(SaveManager::MusicKey); }
void SoundSwitches::OnClickSound() { Flip(SaveManager::SoundKey); }
