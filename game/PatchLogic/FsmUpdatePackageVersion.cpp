/*
 * Starts the version request on entry and polls it on each update; success moves on to the
 * manifest, failure puts the choice to the player.
 */
#include "PatchLogic/FsmUpdatePackageVersion.h"

#include "EventDefine/PatchEventDefine.h"
#include "PatchLogic/PatchOperation.h"
#include "PatchLogic/UpdateFaultText.h"

void FsmUpdatePackageVersion::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage("正在获取最新的资源版本…");
    _owner.Updater()->StartVersion();
    _running = true;
}

void FsmUpdatePackageVersion::OnUpdate() {
    if (!_running) return;
    engine::PackageUpdater& updater = *_owner.Updater();
    const auto result = updater.Poll();
    if (result == engine::PackageUpdater::Result::Running) return;
    // Stops the polling, as the step stays current while the player decides; a retry enters it
    // again and restarts the request.
    _running = false;
    if (result == engine::PackageUpdater::Result::Failed) {
        _owner.SetWaiting(true);
        PatchEventDefine::PatchStatesChange::SendEventMessage("获取版本信息失败：" + UpdateFaultText(updater));
        PatchEventDefine::PackageVersionUpdateFailed::SendEventMessage();
        return;
    }
    Machine().ChangeState(PatchOperation::kUpdatePackageManifest);
}
