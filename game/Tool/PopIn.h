#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Graphic;
}

// Feedback only: each time its node is shown, the node grows from `fromScale` to its own scale
// while its images and texts fade in, after `delay` seconds, over `duration` seconds (settings
// "delay", "duration", "fromScale"; defaults 0, 0.25, 0.6). Parts of the subtree with a PopIn of
// their own animate by themselves (stars one after another). It changes no button, message or
// value, and every colour and scale is back exactly as it was at the show when it ends or the
// node hides.
class PopIn : public engine::Component {
public:
    void Configure(const nlohmann::json& settings, engine::TemplateContext& context) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool Playing() const { return _playing; }

private:
    struct Faded {
        engine::ComponentRef<engine::Graphic> graphic;
        engine::Color color;
    };
    void Apply(float progress);
    void Finish();

    float _delay = 0.0f, _duration = 0.25f, _fromScale = 0.6f;
    engine::Vec3 _scale{1.0f, 1.0f, 1.0f};
    std::vector<Faded> _faded;
    float _elapsed = 0.0f;
    bool _playing = false;
};
