#include "WindowLogic/SelectProgressText.h"

#include <algorithm>
#include <string>

#include "Component/Data/GameData.h"
#include "Component/Data/SaveManager.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

void SelectProgressText::OnEnable() {
    auto* text = GetNode()->GetComponent<engine::Text>();
    if (!text) return;
    // A store edited by hand may hold anything; the line still reads sensibly.
    const int cleared = std::clamp(SaveManager::LoadPassData(), 0, PassCount);
    text->SetText("已通关 " + std::to_string(cleared) + " / " + std::to_string(PassCount));
}
