/*
 * Animates a node's scale and the colours of the graphics below it, then puts both back. Awake
 * collects the graphics once, so any added later do not fade. OnEnable records the end state,
 * Update turns elapsed time into progress for Apply, and Finish writes the recorded state back.
 */
#include "Tool/PopIn.h"

#include "Tool/Feedback.h"

#include <algorithm>
#include <functional>

#include "engine/core/TemplateContext.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace {
// Overshoots a little before settling, so the panel seems to land.
float OutBack(float t) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    // Gives 0 at t = 0 and 1 at t = 1; at t = 0.5 it is already about 1.09.
    return 1.0f + c3 * u * u * u + c1 * u * u;
}
}  // namespace

void PopIn::Configure(const nlohmann::json& s, engine::TemplateContext& context) {
    _delay = std::max(0.0f, context.Float(s, "delay", _delay));
    _duration = std::max(0.01f, context.Float(s, "duration", _duration));
    _fromScale = std::max(0.0f, context.Float(s, "fromScale", _fromScale));
}

void PopIn::Awake() {
    std::function<void(engine::Node*)> collect = [&](engine::Node* n) {
        for (engine::Graphic* g : n->GetComponents<engine::Graphic>()) _faded.push_back({g->RefAs<engine::Graphic>(), g->GetColor()});
        for (size_t i = 0; i < n->ChildCount(); ++i) {
            engine::Node* child = n->Child(i);
            // Skips the child's whole subtree, so two components never write the same graphic's
            // colour.
            if (!child->GetComponent<PopIn>()) collect(child);
        }
    };
    collect(GetNode());
}

void PopIn::OnEnable() {
    if (!Feedback::Animate()) return;
    // What the node looks like now is where it ends (code may have recoloured it meanwhile).
    _scale = GetNode()->LocalScale();
    for (auto& f : _faded)
        if (auto* g = f.graphic.Get()) f.color = g->GetColor();
    _elapsed = 0.0f;
    _playing = true;
    Apply(0.0f);
}

void PopIn::OnDisable() {
    // Hidden halfway, the node must get its end state back, or the next OnEnable would record a
    // half-grown scale and faded colours as the goal.
    if (_playing) Finish();
}

void PopIn::Update() {
    if (!_playing) return;
    _elapsed += engine::Time::deltaTime();
    // Negative during the delay, which the clamp below holds at the first pose.
    const float t = (_elapsed - _delay) / _duration;
    if (t >= 1.0f) {
        Finish();
    } else {
        Apply(std::max(0.0f, t));
    }
}

void PopIn::Apply(float t) {
    const float grow = _fromScale + (1.0f - _fromScale) * OutBack(t);
    GetNode()->SetLocalScale({_scale.x * grow, _scale.y * grow, _scale.z});
    const float alpha = std::min(1.0f, t * 2.0f);
    for (auto& f : _faded)
        if (auto* g = f.graphic.Get()) g->SetColor({f.color.r, f.color.g, f.color.b, f.color.a * alpha});
}

void PopIn::Finish() {
    _playing = false;
    GetNode()->SetLocalScale(_scale);
    for (auto& f : _faded)
        if (auto* g = f.graphic.Get()) g->SetColor(f.color);
}
