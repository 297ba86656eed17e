#pragma once
#include "PatchLogic/StateMachine.h"

class PatchOperation;

// Asks the server which version it publishes; on failure asks the player to retry, or to go on
// with the installed content.
class FsmUpdatePackageVersion : public StateMachine::State {
public:
    explicit FsmUpdatePackageVersion(PatchOperation& owner) : _owner(owner) {}
    void OnEnter() override;
    void OnUpdate() override;

private:
    PatchOperation& _owner;
    bool _running = false;
};
