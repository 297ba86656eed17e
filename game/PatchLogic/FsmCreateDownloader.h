#pragma once
#include "PatchLogic/StateMachine.h"

class PatchOperation;

// Tells the player how much there is to download and waits for the go-ahead; with nothing to
// download (every file is installed or already fetched) goes straight to the switch.
class FsmCreateDownloader : public StateMachine::State {
public:
    explicit FsmCreateDownloader(PatchOperation& owner) : _owner(owner) {}
    void OnEnter() override;

private:
    PatchOperation& _owner;
};
