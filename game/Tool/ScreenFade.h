#pragma once
#include "engine/core/Component.h"

// Feedback only: on a cover over a whole window (an image that takes no pointer input), drawn
// above everything. Each time the window is shown the cover starts opaque and fades away in
// `duration` seconds (default 0.2), so a change of screen is a short fade, not a jump. Input is
// never held up.
class ScreenFade : public engine::Component {
public:
    void Configure(const nlohmann::json& settings, engine::TemplateContext& context) override;
    void OnEnable() override;
    void Update() override;

private:
    float _duration = 0.2f;
    float _elapsed = 0.0f;
    float _alpha = 1.0f;  // the cover's own alpha, reached at the start of each fade
    bool _configuredAlpha = false;
};
