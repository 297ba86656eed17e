/*
 * Goes straight to the switch step when nothing needs downloading; otherwise announces the remote
 * version and asks the player.
 */
#include "PatchLogic/FsmCreateDownloader.h"

#include "EventDefine/PatchEventDefine.h"
#include "PatchLogic/PatchOperation.h"

void FsmCreateDownloader::OnEnter() {
    engine::PackageUpdater& updater = *_owner.Updater();
    if (updater.DownloadCount() == 0) {
        Machine().ChangeState(PatchOperation::kDownloadPackageOver);
        return;
    }
    PatchEventDefine::PatchStatesChange::SendEventMessage("发现新版本 " + updater.RemoteVersion());
    // Raised before the question goes out, because PatchOperation drops a download answer while
    // the flag is down.
    _owner.SetWaiting(true);
    PatchEventDefine::FoundUpdateFiles::SendEventMessage(updater.DownloadCount(), updater.DownloadBytes());
}
