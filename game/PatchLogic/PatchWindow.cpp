/*
 * Shows the progress of an update flow and puts its questions to the player. Messages from the
 * flow arrive in one handler, which changes the status text, sets a target for the bar or opens
 * the dialog with a stored callback. A click closes the dialog and sends a user event back, either
 * through that callback or as the choice of the installed content. The per-frame update moves the
 * bar and, while no question is open and the flow is not done, counts the seconds until the skip
 * button is offered.
 */
#include "PatchLogic/PatchWindow.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "EventDefine/PatchEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "EventDefine/UserEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/core/Time.h"
#include "engine/ui/BarFill.h"
#include "engine/ui/Text.h"

namespace {
// "1.5 MB"; under a megabyte in whole kilobytes, rounded up ("6 KB"), so a small update never
// reads as "0.0 MB".
std::string SizeText(int64_t bytes) {
    char buf[32];
    // Adding 1023 before the division rounds up: 5121 bytes give 6144 / 1024 = 6 KB. A negative
    // size counts as 0, and 1572864 bytes take the other branch as "1.5 MB".
    if (bytes < 1024 * 1024) std::snprintf(buf, sizeof buf, "%lld KB", static_cast<long long>((std::max<int64_t>(bytes, 0) + 1023) / 1024));
    else std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}
}  // namespace

void PatchWindow::Awake() {
    BindClick<PatchWindow>(this, "Dialog/Panel/Buttons/ConfirmButton", &PatchWindow::OnClickConfirm);
    BindClick<PatchWindow>(this, "Dialog/Panel/Buttons/RetryButton", &PatchWindow::OnClickRetry);
    BindClick<PatchWindow>(this, "Dialog/Panel/Buttons/SkipButton", &PatchWindow::OnClickSkip);
    BindClick<PatchWindow>(this, "Busy/SkipButton", &PatchWindow::OnClickBusySkip);
    _group.AddListener<PatchEventDefine::InitializeFailed>(this, &PatchWindow::OnHandleEventMessage);
    _group.AddListener<PatchEventDefine::PatchStatesChange>(this, &PatchWindow::OnHandleEventMessage);
    _group.AddListener<PatchEventDefine::FoundUpdateFiles>(this, &PatchWindow::OnHandleEventMessage);
    _group.AddListener<PatchEventDefine::DownloadProgressUpdate>(this, &PatchWindow::OnHandleEventMessage);
    _group.AddListener<PatchEventDefine::PackageVersionUpdateFailed>(this, &PatchWindow::OnHandleEventMessage);
    _group.AddListener<PatchEventDefine::PatchManifestUpdateFailed>(this, &PatchWindow::OnHandleEventMessage);
    _group.AddListener<PatchEventDefine::WebFileDownloadFailed>(this, &PatchWindow::OnHandleEventMessage);
    if (engine::Node* dialog = GetNode()->Find("Dialog")) dialog->SetActive(false);
    ShowProgress();
}

// The fill grows from the bar's left end.
void PatchWindow::ShowProgress() {
    if (engine::Node* bar = GetNode()->Find("Progress/Bar")) engine::BarFill::Show(bar, _progress);
}

void PatchWindow::SetStatus(const std::string& text) {
    if (engine::Node* n = GetNode()->Find("Status/Text"))
        if (auto* t = n->GetComponent<engine::Text>()) t->SetText(text);
}

void PatchWindow::ShowBusySkip(bool shown) {
    // Touches the node only on a real change, since the update asks for the button again on every
    // frame once the wait is over.
    if (engine::Node* n = GetNode()->Find("Busy/SkipButton"); n && n->ActiveSelf() != shown) n->SetActive(shown);
}

// One question is held at a time: a new one replaces the callback and text of the one before.
// While it is open the busy count stands still and the busy skip button is hidden, leaving the
// dialog's own buttons to answer.
void PatchWindow::Ask(const std::string& text, bool retry, std::function<void()> answer, bool offerInstalled) {
    _answer = std::move(answer);
    _asking = true;
    ShowBusySkip(false);
    if (engine::Node* n = GetNode()->Find("Dialog/Panel/Message"))
        if (auto* t = n->GetComponent<engine::Text>()) t->SetText(text);
    // Exactly one of the two is shown; both run the stored callback.
    const std::pair<const char*, bool> primary[] = {{"Dialog/Panel/Buttons/RetryButton", retry},
                                                    {"Dialog/Panel/Buttons/ConfirmButton", !retry}};
    for (const auto& [path, shown] : primary) {
        engine::Node* n = GetNode()->Find(path);
        if (!n) continue;
        n->SetActive(shown);
        // Side by side with the second choice, centred alone.
        auto p = n->LocalPosition();
        n->SetLocalPosition({offerInstalled ? 280.0f : 0.0f, p.y, p.z});
        n->SetSize(offerInstalled ? engine::Vec2{510.0f, 170.0f} : engine::Vec2{540.0f, 180.0f});
    }
    if (engine::Node* n = GetNode()->Find("Dialog/Panel/Buttons/SkipButton")) n->SetActive(offerInstalled);
    if (engine::Node* n = GetNode()->Find("Dialog")) n->SetActive(true);
}

void PatchWindow::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    using P = PatchEventDefine;
    if (engine::IsMessage<P::InitializeFailed>(message)) {
        SetStatus("资源初始化失败");
        // No second choice here: during initialisation the operation at most notes a skip for
        // later and does not end the flow.
        Ask("资源初始化失败，请重试", true, [] { UserEventDefine::UserTryInitialize::SendEventMessage(); });
    } else if (auto* states = dynamic_cast<const P::PatchStatesChange*>(message)) {
        // The text doubles as the end signal, so it must match word for word what
        // FsmInitializePackage and PatchOperation send; otherwise the bar is not filled and the
        // busy skip is still offered.
        SetStatus(states->Tips);
        // Each step moves the bar on; the last one fills it.
        _done = states->Tips == "资源准备完毕";
        // A step never lowers the target: from 0 it rises to 0.6, while 0.8 stays 0.8.
        _targetProgress = _done ? 1.0f : std::max(_targetProgress, 0.6f);
        // The wait for the skip offer starts again with each step.
        _busySeconds = 0.0f;
        if (_done) ShowBusySkip(false);
    } else if (auto* found = dynamic_cast<const P::FoundUpdateFiles*>(message)) {
        Ask("发现新内容：" + std::to_string(found->TotalCount) + " 个文件，共 " + SizeText(found->TotalSizeBytes) + "，是否下载？", false,
            [] { UserEventDefine::UserBeginDownloadWebFiles::SendEventMessage(); }, true);
    } else if (auto* progress = dynamic_cast<const P::DownloadProgressUpdate*>(message)) {
        // Progress leaves the busy count running, so a long download gets the skip offer even
        // while it advances.
        SetStatus("正在下载 " + std::to_string(progress->CurrentDownloadCount) + "/" + std::to_string(progress->TotalDownloadCount));
        // With a total of 0 the target stays as it was, which avoids the division; 3 MB of 12 MB
        // sets it to 0.25.
        if (progress->TotalDownloadSizeBytes > 0)
            _targetProgress = static_cast<float>(static_cast<double>(progress->CurrentDownloadSizeBytes) / static_cast<double>(progress->TotalDownloadSizeBytes));
    } else if (engine::IsMessage<P::PackageVersionUpdateFailed>(message)) {
        Ask("获取版本信息失败，请检查网络后重试，或先使用当前内容", true, [] { UserEventDefine::UserTryUpdatePackageVersion::SendEventMessage(); }, true);
    } else if (engine::IsMessage<P::PatchManifestUpdateFailed>(message)) {
        Ask("获取资源清单失败，请检查网络后重试，或先使用当前内容", true, [] { UserEventDefine::UserTryUpdatePatchManifest::SendEventMessage(); }, true);
    } else if (auto* failed = dynamic_cast<const P::WebFileDownloadFailed*>(message)) {
        // A failed switch to the new version comes without a file name, so the reason stands
        // alone.
        const std::string what = failed->FileName.empty() ? failed->Error : failed->FileName + "（" + failed->Error + "）";
        Ask("下载失败：" + what + "，请重试，或先使用当前内容", true, [] { UserEventDefine::UserTryDownloadWebFiles::SendEventMessage(); }, true);
    }
}

void PatchWindow::Update() {
    // A step that takes a while (a slow or stalled transfer) never holds the player: the
    // installed content is offered beside it.
    if (!_asking && !_done) {
        _busySeconds += engine::Time::deltaTime();
        if (_busySeconds >= kBusyOfferSeconds) ShowBusySkip(true);
    }
    // The bar eases towards its target so short steps still read as progress.
    const float next = std::min(_targetProgress, _progress + engine::Time::deltaTime() * 2.0f);
    // The minimum yields the target itself at the end, so this exact comparison holds and the bar
    // is not redrawn while idle.
    if (next == _progress) return;
    _progress = next;
    ShowProgress();
}

void PatchWindow::OnClickConfirm() { OnClickRetry(); }

void PatchWindow::OnClickRetry() {
    if (engine::Node* n = GetNode()->Find("Dialog")) n->SetActive(false);
    // Taken out and the state cleared before the call: if the answer raises a new question before
    // it returns, that question's callback and flag are not wiped.
    auto answer = std::move(_answer);
    _answer = nullptr;
    _asking = false;
    _busySeconds = 0.0f;
    SetStatus("正在重试…");
    if (answer) answer();
}

void PatchWindow::OnClickSkip() {
    if (engine::Node* n = GetNode()->Find("Dialog")) n->SetActive(false);
    // The pending callback is dropped without being run, so no retry is sent beside the skip.
    _answer = nullptr;
    _asking = false;
    UserEventDefine::UserUseInstalledContent::SendEventMessage();
}

void PatchWindow::OnClickBusySkip() {
    ShowBusySkip(false);
    // If the flow is still busy after this click, the button comes back after another full wait.
    _busySeconds = 0.0f;
    UserEventDefine::UserUseInstalledContent::SendEventMessage();
}

// The listeners were registered with this window's pointer, so they must go before the window
// does.
void PatchWindow::OnDestroy() { _group.RemoveAllListener(); }
