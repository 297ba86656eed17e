#pragma once
#include "PatchLogic/StateMachine.h"
#include "engine/core/Routine.h"

class PatchOperation;

// Initialises the package for the play mode; on failure asks the player to retry.
class FsmInitializePackage : public StateMachine::State {
public:
    explicit FsmInitializePackage(PatchOperation& owner) : _owner(owner) {}
    void OnEnter() override;

private:
    engine::Routine InitPackage();
    PatchOperation& _owner;
    // A retry while a try is still running is ignored.
    bool _busy = false;
};
