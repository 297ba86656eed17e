#pragma once
#include <cstdint>

#include "PatchLogic/StateMachine.h"

class PatchOperation;

// Downloads and verifies the new version's files, reporting progress; a failure names the file
// and asks the player to retry (a cut file resumes) or go on with the installed content.
class FsmDownloadPackageFiles : public StateMachine::State {
public:
    explicit FsmDownloadPackageFiles(PatchOperation& owner) : _owner(owner) {}
    void OnEnter() override;
    void OnUpdate() override;

private:
    void Report();
    PatchOperation& _owner;
    bool _running = false;
    int _reportedCount = -1;
    std::int64_t _reportedBytes = -1;
};
