#include "PatchLogic/PatchOperation.h"

#include <system_error>

#include "EventDefine/PatchEventDefine.h"
#include "EventDefine/UserEventDefine.h"
#include "PatchLogic/FsmCreateDownloader.h"
#include "PatchLogic/FsmDownloadPackageFiles.h"
#include "PatchLogic/FsmDownloadPackageOver.h"
#include "PatchLogic/FsmInitializePackage.h"
#include "PatchLogic/FsmUpdatePackageManifest.h"
#include "PatchLogic/FsmUpdatePackageVersion.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/storage/DataFolder.h"

namespace {
// The final step: reaching it completes the operation; it does nothing itself.
class FsmUpdaterDone : public StateMachine::State {};
}  // namespace

PatchOperation::PatchOperation(std::string packageName, std::string buildPipeline, engine::PlayMode playMode)
    : _packageName(std::move(packageName)), _buildPipeline(std::move(buildPipeline)), _playMode(playMode) {}

PatchOperation::~PatchOperation() = default;

const std::vector<std::string>& PatchOperation::StartupLocations() {
    // GameManager loads the scene, SceneHome instantiates the window.
    static const std::vector<std::string> locations{"scene_home", "UIHome"};
    return locations;
}

engine::PackageUpdater& PatchOperation::MakeUpdater() {
    if (_updater) return *_updater;
    const engine::UpdateSettings& settings = engine::UpdateSettings::Current();
    // The program's settings name both; a flow run without a data folder uses the player's.
    const auto folder = [](const std::filesystem::path& given, const char* name) {
        return given.empty() ? engine::DataFolder::Resolve(std::nullopt) / name : given;
    };
    std::filesystem::path cache;
    if (_playMode == engine::PlayMode::Web) {
        // The web mode keeps nothing between runs: its downloads start from an empty folder.
        cache = folder(settings.sessionFolder, "WebSession") / _packageName;
        std::error_code ec;
        std::filesystem::remove_all(cache, ec);
    } else {
        cache = folder(settings.cacheFolder, "Updates") / _packageName;
    }
    _updater = std::make_unique<engine::PackageUpdater>(_packageName, settings, cache,
                                                        engine::AssetManager::PackagesRoot() / _packageName);
    _updater->SetRequiredLocations(StartupLocations());
    return *_updater;
}

void PatchOperation::OnStart() {
    _machine.AddState<FsmInitializePackage>(kInitializePackage, *this);
    _machine.AddState<FsmUpdatePackageVersion>(kUpdatePackageVersion, *this);
    _machine.AddState<FsmUpdatePackageManifest>(kUpdatePackageManifest, *this);
    _machine.AddState<FsmCreateDownloader>(kCreateDownloader, *this);
    _machine.AddState<FsmDownloadPackageFiles>(kDownloadPackageFiles, *this);
    _machine.AddState<FsmDownloadPackageOver>(kDownloadPackageOver, *this);
    _machine.AddState<FsmUpdaterDone>(kUpdaterDone);
    _group.AddListener<UserEventDefine::UserTryInitialize>(this, &PatchOperation::OnHandleEventMessage);
    _group.AddListener<UserEventDefine::UserBeginDownloadWebFiles>(this, &PatchOperation::OnHandleEventMessage);
    _group.AddListener<UserEventDefine::UserTryUpdatePackageVersion>(this, &PatchOperation::OnHandleEventMessage);
    _group.AddListener<UserEventDefine::UserTryUpdatePatchManifest>(this, &PatchOperation::OnHandleEventMessage);
    _group.AddListener<UserEventDefine::UserTryDownloadWebFiles>(this, &PatchOperation::OnHandleEventMessage);
    _group.AddListener<UserEventDefine::UserUseInstalledContent>(this, &PatchOperation::OnHandleEventMessage);
    // Comes last, since ChangeState only logs and ignores a step that has not been added, and an
    // answer is heard only once the listeners are in place.
    _machine.ChangeState(kInitializePackage);
}

void PatchOperation::OnUpdate() {
    _machine.Update();
    if (_machine.CurrentName() == kUpdaterDone) {
        _group.RemoveAllListener();
        Finish();
    }
}

void PatchOperation::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    using U = UserEventDefine;
    const std::string& step = _machine.CurrentName();
    // An answer counts only for the step that asked it (a stray click changes nothing).
    const auto answer = [&](const char* asking, const char* next) {
        if (step != asking || !_waiting) return;
        _waiting = false;
        _machine.ChangeState(next);
    };
    if (engine::IsMessage<U::UserTryInitialize>(message)) {
        if (step == kInitializePackage) _machine.ChangeState(kInitializePackage);
    } else if (engine::IsMessage<U::UserBeginDownloadWebFiles>(message)) {
        answer(kCreateDownloader, kDownloadPackageFiles);
    } else if (engine::IsMessage<U::UserTryUpdatePackageVersion>(message)) {
        answer(kUpdatePackageVersion, kUpdatePackageVersion);
    } else if (engine::IsMessage<U::UserTryUpdatePatchManifest>(message)) {
        answer(kUpdatePackageManifest, kUpdatePackageManifest);
    } else if (engine::IsMessage<U::UserTryDownloadWebFiles>(message)) {
        // A failed switch also goes back through the download: a file found damaged while
        // switching is fetched again there, what is staged already is not.
        if (step == kDownloadPackageOver) answer(kDownloadPackageOver, kDownloadPackageFiles);
        else answer(kDownloadPackageFiles, kDownloadPackageFiles);
    } else if (engine::IsMessage<U::UserUseInstalledContent>(message)) {
        if (step == kUpdaterDone) return;
        // Asked while the installed content is still being made ready: honoured once it is.
        if (step == kInitializePackage) {
            if (!_updated && !_waiting) _skipRequested = true;
            return;
        }
        const bool transferring = step == kUpdatePackageVersion || step == kUpdatePackageManifest || step == kDownloadPackageFiles;
        if (!_waiting && !transferring) return;
        // The installed content was initialised first and is still the package's content; what
        // a cut download left stays for the next start to resume.
        if (_updater) _updater->Cancel();
        _waiting = false;
        PatchEventDefine::PatchStatesChange::SendEventMessage("资源准备完毕");
        _machine.ChangeState(kUpdaterDone);
    }
}
