#include "Tool/BackKeyListener.h"

#include <SDL_keycode.h>

#include "engine/core/TemplateContext.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

void BackKeyListener::Configure(const nlohmann::json& s, engine::TemplateContext& context) {
    if (engine::Node* back = context.NodeValue(s, "back")) _back = back->Ref();
    if (!s.contains("panels")) return;
    if (!s["panels"].is_array()) {
        context.Fail("\"panels\" must be a list of node references");
        return;
    }
    for (const auto& ref : s["panels"]) {
        engine::Node* panel = context.ResolveNode(ref);
        if (!panel) {
            context.Fail("\"panels\" names a node that does not exist: " + ref.dump());
            return;
        }
        _panels.push_back(panel->Ref());
    }
}

void BackKeyListener::Update() {
    using engine::Input;
    if (!Input::GetKeyDown(SDLK_ESCAPE) && !Input::GetKeyDown(SDLK_AC_BACK)) return;
    if (!Input::TakeKeyDown(SDLK_ESCAPE) && !Input::TakeKeyDown(SDLK_AC_BACK)) return;  // taken already
    for (auto it = _panels.rbegin(); it != _panels.rend(); ++it) {
        engine::Node* panel = it->Get();
        if (!panel || !panel->ActiveInHierarchy()) continue;
        if (auto* close = panel->GetComponent<engine::Button>()) {
            close->Click();
        } else {
            panel->SetActive(false);
        }
        return;
    }
    if (engine::Node* back = _back.Get())
        if (auto* button = back->GetComponent<engine::Button>()) button->Click();
}
