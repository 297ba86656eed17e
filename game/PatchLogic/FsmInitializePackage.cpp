/*
 * Creates the package and initialises it in a routine, falling back from a downloaded version to
 * the shipped one if needed. The step runs at the start of the flow, on a retry, and again after a
 * switch. On success it goes on to the version check when an updater exists and no switch has
 * happened, otherwise to the final step.
 */
#include "PatchLogic/FsmInitializePackage.h"

#include "EventDefine/PatchEventDefine.h"
#include "GameLogic/GameManager.h"
#include "PatchLogic/PatchOperation.h"
#include "engine/core/Log.h"

void FsmInitializePackage::OnEnter() {
    if (_busy) return;
    _busy = true;
    PatchEventDefine::PatchStatesChange::SendEventMessage("正在初始化资源…");
    GameManager::Instance()->StartTimedSequence(InitPackage());
}

engine::Routine FsmInitializePackage::InitPackage() {
    // The owner outlives this routine: the operation is held until it completes.
    auto self = _owner.shared_from_this();
    const engine::PlayMode mode = _owner.PlayMode();
    auto package = engine::AssetManager::CreatePackage(_owner.PackageName());
    engine::PackageOptions options;
    options.mode = mode;
    // The network modes start from the newest complete version on this machine: a downloaded one
    // when there is one, else the shipped package.
    engine::PackageUpdater* updater = _owner.UsesNetwork() ? &_owner.MakeUpdater() : nullptr;
    if (updater) options.root = updater->PrepareLocal();
    auto init = package->InitializeAsync(options);
    co_await engine::WaitForOperation(init);
    // A fallback makes sense only when the try began from another folder than the shipped one;
    // dropping the current version first lets PrepareLocal choose again.
    if (updater && init->Status() != engine::OperationStatus::Succeed &&
        options.root != engine::AssetManager::PackagesRoot() / _owner.PackageName()) {
        engine::Log::Error("patch", "the downloaded version failed to initialise (" + init->Error() + "); using the shipped package");
        updater->DropCurrent();
        options.root = updater->PrepareLocal();
        init = package->InitializeAsync(options);
        co_await engine::WaitForOperation(init);
    }
    std::string error;
    // Reached in both outcomes: the status test comes first, so SetInstalled runs only for an
    // initialised package, and only in the network modes.
    if (init->Status() == engine::OperationStatus::Succeed && updater && !updater->SetInstalled(package->Root(), error)) {
        engine::Log::Error("patch", "package " + _owner.PackageName() + " has no manifest to update from: " + error);
        // Cleared before the event goes out, or a retry sent from its handler would be ignored by
        // OnEnter.
        _busy = false;
        PatchEventDefine::InitializeFailed::SendEventMessage();
        co_return;
    }
    if (init->Status() != engine::OperationStatus::Succeed) {
        engine::Log::Error("patch", "package " + _owner.PackageName() + " failed to initialise: " + init->Error());
        _busy = false;
        PatchEventDefine::InitializeFailed::SendEventMessage();
        co_return;
    }
    _busy = false;
    if (updater && !_owner.Updated()) {
        Machine().ChangeState(PatchOperation::kUpdatePackageVersion);
        co_return;
    }
    PatchEventDefine::PatchStatesChange::SendEventMessage("资源准备完毕");
    Machine().ChangeState(PatchOperation::kUpdaterDone);
}
