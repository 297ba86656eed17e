#include "Tool/BackKeyListener.h"

#include <SDL_keycode.h>

#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace {
// The path of a {"node": path} reference; empty (and a failure) when it is not one.
std::string NodePath(const nlohmann::json& ref, const char* what, engine::TemplateContext& context) {
    if (ref.is_object() && ref.contains("node") && ref["node"].is_string()) return ref["node"].get<std::string>();
    context.Fail(std::string("\"") + what + "\" must be a node reference {\"node\": path}");
    return {};
}
}  // namespace

void BackKeyListener::Configure(const nlohmann::json& s, engine::TemplateContext& context) {
    if (s.contains("back")) _backPath = NodePath(s["back"], "back", context);
    if (!s.contains("panels")) return;
    if (!s["panels"].is_array()) {
        context.Fail("\"panels\" must be a list of node references");
        return;
    }
    for (const auto& ref : s["panels"]) {
        std::string path = NodePath(ref, "panels", context);
        if (path.empty()) return;
        _panelPaths.push_back(std::move(path));
    }
}

void BackKeyListener::Awake() {
    // The window's own set-up reports a missing node; here one is only skipped, so a renamed
    // panel is named once and the key still works for the rest.
    if (!_backPath.empty())
        if (engine::Node* back = GetNode()->Find(_backPath)) _back = back->Ref();
    for (const std::string& path : _panelPaths)
        if (engine::Node* panel = GetNode()->Find(path)) _panels.push_back(panel->Ref());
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
