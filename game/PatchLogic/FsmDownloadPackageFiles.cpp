/*
 * Starts the download on entry, then polls it on each update while _running is set, and ends in
 * the switch step or in a question to the player. Progress goes out only when the file or byte
 * count has changed.
 */
#include "PatchLogic/FsmDownloadPackageFiles.h"

#include "EventDefine/PatchEventDefine.h"
#include "PatchLogic/PatchOperation.h"
#include "PatchLogic/UpdateFaultText.h"

void FsmDownloadPackageFiles::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage("正在下载资源文件…");
    _owner.Updater()->StartDownload();
    _running = true;
    // No real count is -1, so the first Report sends even when nothing is done yet.
    _reportedCount = -1;
    _reportedBytes = -1;
    Report();
}

void FsmDownloadPackageFiles::Report() {
    const engine::PackageUpdater& u = *_owner.Updater();
    const int count = u.DoneCount();
    const std::int64_t bytes = u.DoneBytes();
    if (count == _reportedCount && bytes == _reportedBytes) return;
    _reportedCount = count;
    _reportedBytes = bytes;
    PatchEventDefine::DownloadProgressUpdate::SendEventMessage(u.DownloadCount(), count, u.DownloadBytes(), bytes);
}

void FsmDownloadPackageFiles::OnUpdate() {
    if (!_running) return;
    engine::PackageUpdater& updater = *_owner.Updater();
    const auto result = updater.Poll();
    if (result != engine::PackageUpdater::Result::Failed) Report();
    if (result == engine::PackageUpdater::Result::Running) return;
    // Cleared before the failure event, since a retry re-enters OnEnter, which sets it again.
    _running = false;
    if (result == engine::PackageUpdater::Result::Failed) {
        _owner.SetWaiting(true);
        PatchEventDefine::WebFileDownloadFailed::SendEventMessage(updater.ErrorFile(), UpdateFaultText(updater));
        return;
    }
    Machine().ChangeState(PatchOperation::kDownloadPackageOver);
}
