/*
 * Fades an image out by lowering its alpha each frame, then disables it, which also makes Update
 * return early until the next OnEnable. With animation off, OnEnable disables it at once.
 */
#include "Tool/ScreenFade.h"

#include "Tool/Feedback.h"

#include <algorithm>

#include "engine/core/TemplateContext.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

void ScreenFade::Configure(const nlohmann::json& s, engine::TemplateContext& context) {
    _duration = std::max(0.01f, context.Float(s, "duration", _duration));
}

void ScreenFade::OnEnable() {
    auto* image = GetNode()->GetComponent<engine::Image>();
    if (!image) return;
    // Read on the first show only: a finished fade leaves alpha at 0, and taking that as the start
    // would make later fades invisible.
    if (!_configuredAlpha) {
        _alpha = image->GetColor().a;
        _configuredAlpha = true;
    }
    engine::Color c = image->GetColor();
    c.a = _alpha;
    image->SetColor(c);
    image->SetRaycastTarget(false);
    image->SetEnabled(Feedback::Animate());
    _elapsed = 0.0f;
}

void ScreenFade::Update() {
    auto* image = GetNode()->GetComponent<engine::Image>();
    if (!image || !image->Enabled()) return;
    _elapsed += engine::Time::deltaTime();
    const float t = std::min(1.0f, _elapsed / _duration);
    engine::Color c = image->GetColor();
    // Squared, so the fade is quick at first: halfway through, a quarter of the alpha is left.
    c.a = _alpha * (1.0f - t) * (1.0f - t);
    image->SetColor(c);
    // Faded out, it is not drawn at all.
    if (t >= 1.0f) image->SetEnabled(false);
}
