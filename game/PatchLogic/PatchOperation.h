#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/PackageUpdater.h"
#include "PatchLogic/StateMachine.h"
#include "engine/bus/EventBus.h"

// The start-up update flow for one package, as steps of a state machine: initialise the package,
// then done. The network play modes (host, web) add their steps between the two: fetch the
// version, the manifest, ask the player, download, switch to the new version, initialise again.
// It completes only once the final step is reached; failures wait for the player's retry.
class PatchOperation : public engine::AsyncOperation {
public:
    PatchOperation(std::string packageName, std::string buildPipeline, engine::PlayMode playMode);
    ~PatchOperation() override;

    const std::string& PackageName() const { return _packageName; }
    const std::string& BuildPipeline() const { return _buildPipeline; }
    engine::PlayMode PlayMode() const { return _playMode; }
    const std::string& CurrentStep() const { return _machine.CurrentName(); }
    bool UsesNetwork() const { return _playMode == engine::PlayMode::Host || _playMode == engine::PlayMode::Web; }

    // The network modes' updater (made by the first initialisation); null in the other modes.
    engine::PackageUpdater* Updater() const { return _updater.get(); }
    engine::PackageUpdater& MakeUpdater();
    // Set once a new version has been switched to: the next initialisation ends the flow.
    bool Updated() const { return _updated; }
    void SetUpdated() { _updated = true; }
    // A step that failed and waits for the player's answer.
    void SetWaiting(bool waiting) { _waiting = waiting; }
    // The player chose the installed content while the first initialisation still ran: once it
    // is done, the flow ends instead of going to the network.
    bool SkipRequested() const { return _skipRequested; }

    // The templates the game opens at start (the home scene and its window): every version used
    // or downloaded must hold them, or the home would never show.
    static const std::vector<std::string>& StartupLocations();

    void OnHandleEventMessage(const engine::IEventMessage* message);

    // Step names.
    static constexpr const char* kInitializePackage = "FsmInitializePackage";
    static constexpr const char* kUpdatePackageVersion = "FsmUpdatePackageVersion";
    static constexpr const char* kUpdatePackageManifest = "FsmUpdatePackageManifest";
    static constexpr const char* kCreateDownloader = "FsmCreateDownloader";
    static constexpr const char* kDownloadPackageFiles = "FsmDownloadPackageFiles";
    static constexpr const char* kDownloadPackageOver = "FsmDownloadPackageOver";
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
    std::unique_ptr<engine::PackageUpdater> _updater;
    bool _updated = false;
    bool _waiting = false;
    bool _skipRequested = false;
};
