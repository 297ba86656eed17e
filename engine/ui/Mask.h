#pragma once
#include "engine/core/Component.h"

namespace engine {

// Clips the node and its subtree, for drawing and for pointer hits, to the node's rectangle
// (its axis-aligned bounds on screen). Masks inside masks clip to the overlap.
class Mask : public Component {};

}  // namespace engine
