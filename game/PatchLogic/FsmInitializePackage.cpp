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
    if (mode == engine::PlayMode::Host || mode == engine::PlayMode::Web) {
        engine::Log::Error("patch", std::string("play mode ") + engine::PlayModeName(mode) + " needs the network update, which this build does not have");
        _busy = false;
        PatchEventDefine::InitializeFailed::SendEventMessage();
        co_return;
    }
    engine::PackageOptions options;
    options.mode = mode;
    auto init = package->InitializeAsync(options);
    co_await engine::WaitForOperation(init);
    if (init->Status() != engine::OperationStatus::Succeed) {
        engine::Log::Error("patch", "package " + _owner.PackageName() + " failed to initialise: " + init->Error());
        _busy = false;
        PatchEventDefine::InitializeFailed::SendEventMessage();
        co_return;
    }
    _busy = false;
    PatchEventDefine::PatchStatesChange::SendEventMessage("资源准备完毕");
    Machine().ChangeState(PatchOperation::kUpdaterDone);
}
