#pragma once
#include "engine/core/Component.h"

namespace engine {

// Makes the colliders of its node a moving body: contacts arise only where at least one side
// has one. The node's transform still drives the body; there is no gravity and no response.
// Removing it (Node::Destroy) makes the node's colliders still again and ends their contacts.
class Rigidbody2D : public Component {
public:
    void Awake() override;
};

}  // namespace engine
