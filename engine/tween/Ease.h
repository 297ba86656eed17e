#pragma once

namespace engine {

// Easing curves of a tween. OutQuad is the default: fast start, gentle landing.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

// The eased fraction for t in [0, 1]: 0 at 0, exactly 1 at 1.
float Evaluate(Ease ease, float t);

}  // namespace engine
