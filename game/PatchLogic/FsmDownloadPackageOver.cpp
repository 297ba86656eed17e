/*
 * Switches to the downloaded version and, if that works, sends the flow back to initialisation; a
 * failure raises the waiting flag and asks the player.
 */
#include "PatchLogic/FsmDownloadPackageOver.h"

#include "EventDefine/PatchEventDefine.h"
#include "PatchLogic/PatchOperation.h"
#include "engine/core/Log.h"

void FsmDownloadPackageOver::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage("正在应用更新…");
    std::filesystem::path root;
    std::string error;
    if (!_owner.Updater()->Switch(root, error)) {
        engine::Log::Error("patch", "the new version cannot be switched to: " + error);
        _owner.SetWaiting(true);
        PatchEventDefine::WebFileDownloadFailed::SendEventMessage("", "无法写入更新文件");
        return;
    }
    // Set before the change of state, which enters the initialisation at once: its routine reads
    // the flag to finish instead of asking for the version again.
    _owner.SetUpdated();
    Machine().ChangeState(PatchOperation::kInitializePackage);
}
