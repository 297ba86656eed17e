#pragma once

namespace engine {

class Collider2D;

// Implemented by components that want to hear trigger contacts of their node's colliders.
// Both nodes of a contact hear it; `other` is the collider on the other node.
class ITriggerHandler2D {
public:
    virtual ~ITriggerHandler2D() = default;
    // A contact with `other` began in this frame's physics step.
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
    // A contact with `other` ended (moved apart, hidden, rigid body removed).
    virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }
};

}  // namespace engine
