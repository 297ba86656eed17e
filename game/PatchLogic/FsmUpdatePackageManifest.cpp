/*
 * Starts the manifest fetch on entry and polls it on each update until it ends. Success leads to
 * the download question, or straight to the end when the content is current.
 */
#include "PatchLogic/FsmUpdatePackageManifest.h"

#include "EventDefine/PatchEventDefine.h"
#include "PatchLogic/PatchOperation.h"
#include "PatchLogic/UpdateFaultText.h"

void FsmUpdatePackageManifest::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage("正在获取资源清单…");
    _owner.Updater()->StartManifest();
    _running = true;
}

void FsmUpdatePackageManifest::OnUpdate() {
    if (!_running) return;
    engine::PackageUpdater& updater = *_owner.Updater();
    const auto result = updater.Poll();
    if (result == engine::PackageUpdater::Result::Running) return;
    _running = false;
    if (result == engine::PackageUpdater::Result::Failed) {
        // The retry and the choice of installed content both count only while this flag is up, so
        // it is raised before the failure is announced.
        _owner.SetWaiting(true);
        PatchEventDefine::PatchStatesChange::SendEventMessage("获取资源清单失败：" + UpdateFaultText(updater));
        PatchEventDefine::PatchManifestUpdateFailed::SendEventMessage();
        return;
    }
    // No second initialisation is needed here: the installed content was initialised before the
    // version check.
    if (updater.UpToDate()) {
        PatchEventDefine::PatchStatesChange::SendEventMessage("资源准备完毕");
        Machine().ChangeState(PatchOperation::kUpdaterDone);
        return;
    }
    Machine().ChangeState(PatchOperation::kCreateDownloader);
}
