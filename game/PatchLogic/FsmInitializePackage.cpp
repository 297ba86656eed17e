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
    // Initialised again after a switch: the same package, now from the new folder.
    auto package = engine::AssetManager::HasPackage(_owner.PackageName()) ? engine::AssetManager::GetPackage(_owner.PackageName())
                                                                          : engine::AssetManager::CreatePackage(_owner.PackageName());
    engine::PackageOptions options;
    options.mode = mode;
    // The network modes start from the newest complete version on this machine: a downloaded one
    // when there is one, else the shipped package.
    engine::PackageUpdater* updater = _owner.UsesNetwork() ? &_owner.MakeUpdater() : nullptr;
    const std::filesystem::path shipped = engine::AssetManager::PackagesRoot() / _owner.PackageName();
    if (updater) options.root = updater->PrepareLocal();
    // A file of a downloaded version that fails its check when read later drops the version:
    // the next start plays the shipped package and fetches the update again.
    if (updater && options.root != shipped)
        package->SetDamagedHandler([cache = options.root.parent_path(), name = options.root.filename().string()](
                                       const std::string& file, const std::string&) {
            engine::PackageUpdater::DropVersion(cache, name, "'" + file + "' does not match its manifest");
        });
    else
        package->SetDamagedHandler({});
    auto init = package->InitializeAsync(options);
    co_await engine::WaitForOperation(init);
    if (updater && init->Status() != engine::OperationStatus::Succeed && options.root != shipped) {
        engine::Log::Error("patch", "the downloaded version failed to initialise (" + init->Error() + "); using the shipped package");
        updater->DropCurrent();
        options.root = updater->PrepareLocal();
        package->SetDamagedHandler({});
        init = package->InitializeAsync(options);
        co_await engine::WaitForOperation(init);
    }
    std::string error;
    if (init->Status() == engine::OperationStatus::Succeed && updater && !updater->SetInstalled(package->Root(), error)) {
        engine::Log::Error("patch", "package " + _owner.PackageName() + " has no manifest to update from: " + error);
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
    if (updater && !_owner.Updated() && !_owner.SkipRequested()) {
        Machine().ChangeState(PatchOperation::kUpdatePackageVersion);
        co_return;
    }
    PatchEventDefine::PatchStatesChange::SendEventMessage("资源准备完毕");
    Machine().ChangeState(PatchOperation::kUpdaterDone);
}
