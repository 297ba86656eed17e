#pragma once
#include "engine/core/Component.h"

namespace engine {

// Marks the node as the 1440 x 3168 reference canvas; the window fits it (see Screen).
class Canvas : public Component {
public:
    void Awake() override;
};

}  // namespace engine
