#pragma once
#include "PatchLogic/StateMachine.h"

class PatchOperation;

// Fetches the published version's manifest and checks its signature, its names and that it is not
// older than the installed content; on failure asks the player to retry or go on as installed.
class FsmUpdatePackageManifest : public StateMachine::State {
public:
    explicit FsmUpdatePackageManifest(PatchOperation& owner) : _owner(owner) {}
    void OnEnter() override;
    void OnUpdate() override;

private:
    PatchOperation& _owner;
    bool _running = false;
};
