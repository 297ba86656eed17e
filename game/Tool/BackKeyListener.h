#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

// Escape, and the phone's back key (SDL's AC Back), do what the window's on-screen back does:
// an open panel closes first, else the back button is clicked. Settings:
//   "back":   {"node": path} of the back button;
//   "panels": [{"node": path}, ...] in drawing order, the topmost last. A panel given by a button
//             (its close button) closes through that button; any other is hidden.
// It ticks only while its window is shown, and a press acts once whatever else listens to it.
// The paths are resolved at set-up: a renamed node is skipped and the rest keep working.
class BackKeyListener : public engine::Component {
public:
    void Configure(const nlohmann::json& settings, engine::TemplateContext& context) override;
    void Awake() override;
    void Update() override;

private:
    std::string _backPath;
    std::vector<std::string> _panelPaths;
    engine::NodeRef _back;
    std::vector<engine::NodeRef> _panels;
};
