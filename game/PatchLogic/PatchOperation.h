#pragma once
#include <string>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AsyncOperation.h"
#include "PatchLogic/StateMachine.h"
#include "engine/bus/EventBus.h"

// The start-up update flow for one package, as steps of a state machine: initialise the package,
// then done. Network play modes add their version, manifest and download steps between the two.
// It completes only once the final step is reached; failures wait for the player's retry.
class PatchOperation : public engine::AsyncOperation {
public:
    PatchOperation(std::string packageName, std::string buildPipeline, engine::PlayMode playMode);

    const std::string& PackageName() const { return _packageName; }
    const std::string& BuildPipeline() const { return _buildPipeline; }
    engine::PlayMode PlayMode() const { return _playMode; }
    const std::string& CurrentStep() const { return _machine.CurrentName(); }

    void OnHandleEventMessage(const engine::IEventMessage* message);

    // Step names.
    static constexpr const char* kInitializePackage = "FsmInitializePackage";
    static constexpr const char* kUpdaterDone = "FsmUpdaterDone";

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::string _packageName;
    std::string _buildPipeline;
    engine::PlayMode _playMode;
    StateMachine _machine;
    engine::EventGroup _group;
};
