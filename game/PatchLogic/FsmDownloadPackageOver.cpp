#include "PatchLogic/FsmDownloadPackageOver.h"

#include "EventDefine/PatchEventDefine.h"
#include "PatchLogic/PatchOperation.h"
#include "PatchLogic/UpdateFaultText.h"
#include "engine/core/Log.h"

void FsmDownloadPackageOver::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage("正在应用更新…");
    std::filesystem::path root;
    std::string error;
    if (!_owner.Updater()->Switch(root, error)) {
        engine::Log::Error("patch", "the new version cannot be switched to: " + error);
        _owner.SetWaiting(true);
        // A write failure or a file that no longer matches (fetched again by the retry).
        PatchEventDefine::WebFileDownloadFailed::SendEventMessage("", UpdateFaultText(*_owner.Updater()));
        return;
    }
    _owner.SetUpdated();
    Machine().ChangeState(PatchOperation::kInitializePackage);
}
