#pragma once
#include "PatchLogic/StateMachine.h"

class PatchOperation;

// Every file is verified: switches to the new version in one step and initialises the package
// from it. A failed switch leaves the installed content in use and asks the player to retry.
class FsmDownloadPackageOver : public StateMachine::State {
public:
    explicit FsmDownloadPackageOver(PatchOperation& owner) : _owner(owner) {}
    void OnEnter() override;

private:
    PatchOperation& _owner;
};
