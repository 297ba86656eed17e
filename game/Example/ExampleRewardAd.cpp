/*
 * Loads a rewarded video into the adapter's rewardAd slot and shows it from there. LoadReward
 * frees the held ad and sends a request with a new load listener, which later stores the ad or
 * records the failure. ShowReward attaches an interaction listener, which passes on the reward and
 * empties the slot on close. Both listeners hold the adapter through a checked reference and test
 * it before use, since an answer can arrive after the adapter is gone.
 */
#include "Example/ExampleRewardAd.h"

#include <thread>

#include "EventDefine/HomeEventDefine.h"
#include "Example/Example.h"
#include "engine/ads/AdService.h"
#include "engine/core/Log.h"

void ExampleRewardAd::LoadReward(Example* example, bool /*isM*/) {
    if (!example) return;
    // The old ad is released before the service is looked up, so the slot ends up empty even when
    // there is no service to load from.
    if (example->rewardAd) {
        example->rewardAd->Dispose();
        example->rewardAd.reset();
    }
    engine::IRewardAdSdk* sdk = engine::AdService::Current();
    if (!sdk) return;
    const engine::AdSettings& s = engine::AdService::Settings();
    engine::RewardAdRequest request;
    request.slotId = s.rewardSlot;
    request.userId = s.userId;
    request.vertical = true;
    request.rewardName = s.rewardName;
    request.rewardAmount = 1;
    request.extra = s.extra;
    request.mediationExtras = s.mediationExtras;
    request.scenarioId = s.scenarioId;
    request.bidNotify = s.bidNotify;
    request.surfaceView = s.surfaceView;
    // Each request gets its own listener, so overlapping loads answer separately and
    // OnRewardVideoAdLoad has to settle which ad is kept.
    sdk->LoadRewardVideoAd(request, std::make_shared<RewardVideoAdListener>(example));
}

void ExampleRewardAd::ShowReward(Example* example) {
    if (!example) return;
    if (example->rewardAd) {
        // Attached before Show so that events raised by the showing have a receiver.
        example->rewardAd->SetInteractionListener(std::make_shared<RewardAdInteractionListener>(example));
        example->rewardAd->Show();
        return;
    }
    engine::Log::Error("ads", "ShowReward: no rewarded ad is loaded");
    if (auto* text = example->information.Get()) text->SetText("请先加载广告");
    // This only fills the slot: the load listener does not show what it receives, so another
    // ShowRewardAd message is needed once the ad is in.
    LoadReward(example, false);
}

ExampleRewardAd::RewardVideoAdListener::RewardVideoAdListener(Example* example) : _example(example->RefAs<Example>()) {}

void ExampleRewardAd::RewardVideoAdListener::OnError(int code, const std::string& message) {
    engine::Log::Error("ads", "OnRewardVideoAdLoad error " + std::to_string(code) + ": " + message);
    Example* example = _example.Get();
    if (!example || example->IsRemoved()) return;
    // Recorded before the no-fill test so that no fill also counts towards giving up. Three
    // no-fill answers in a row bring _failedLoadsInRow to 3 and make NoAdCanCome true, while
    // ErrorCount stays at 0.
    example->LoadEnded(false);
    // No fill is no fault: the preload loop simply asks again.
    if (code == engine::AdService::Settings().noFillCode) return;
    example->CountError();
}

void ExampleRewardAd::RewardVideoAdListener::OnRewardVideoAdLoad(std::shared_ptr<engine::RewardAd> ad) {
    engine::Log::Debug("OnRewardVideoAdLoad: " + (ad ? ad->Describe() : std::string()));
    Example* example = _example.Get();
    if (!example || example->IsRemoved()) {
        // Nobody left to show it to.
        if (ad) ad->Dispose();
        return;
    }
    // A success that carries no ad counts as a failed load. A real ad resets the run, say from 2
    // to 0, even if it is freed below because another one is held.
    example->LoadEnded(ad != nullptr);
    if (std::this_thread::get_id() == Example::MainThreadId)
        if (auto* text = example->information.Get()) text->SetText("OnRewardVideoAdLoad");
    // Several loads may be in flight; the held ad stays (it may be on screen) and a later one is freed.
    if (example->rewardAd && example->rewardAd != ad) {
        if (ad) ad->Dispose();
        return;
    }
    // Reached when the slot is empty or already holds this same ad, so a repeated delivery of one
    // ad does not dispose it.
    example->rewardAd = std::move(ad);
}

// Both cached events are only logged; an ad becomes available to ShowReward through
// OnRewardVideoAdLoad.
void ExampleRewardAd::RewardVideoAdListener::OnRewardVideoCached() { engine::Log::Debug("OnRewardVideoCached"); }

void ExampleRewardAd::RewardVideoAdListener::OnRewardVideoCached(std::shared_ptr<engine::RewardAd> ad) {
    engine::Log::Debug("OnRewardVideoCached: " + (ad ? ad->Describe() : std::string()));
}

ExampleRewardAd::RewardAdInteractionListener::RewardAdInteractionListener(Example* example) : _example(example->RefAs<Example>()) {}

void ExampleRewardAd::RewardAdInteractionListener::OnAdShow() { engine::Log::Debug("rewardAd OnAdShow"); }

void ExampleRewardAd::RewardAdInteractionListener::OnAdVideoBarClick() { engine::Log::Debug("rewardAd OnAdVideoBarClick"); }

void ExampleRewardAd::RewardAdInteractionListener::OnRewardArrived(bool valid, const std::string& rewardType, const std::string& extra) {
    Example* example = _example.Get();
    // The reward message needs both the service's approval and a living adapter; otherwise the
    // event is only logged.
    if (valid && example && !example->IsRemoved()) {
        engine::Log::Debug("rewardAd OnRewardArrived: granted");
        HomeEventDefine::RewardCallBack::SendEventMessage();
    }
    engine::Log::Debug(std::string("rewardAd OnRewardArrived verify: ") + (valid ? "true" : "false"));
    engine::Log::Debug("rewardAd OnRewardArrived type: " + rewardType);
    engine::Log::Debug("rewardAd OnRewardArrived extra: " + extra);
}

// Skipping neither grants anything nor frees the ad; the slot is emptied in OnAdClose.
void ExampleRewardAd::RewardAdInteractionListener::OnVideoSkip() { engine::Log::Debug("rewardAd OnVideoSkip"); }

void ExampleRewardAd::RewardAdInteractionListener::OnVideoComplete() { engine::Log::Debug("rewardAd OnVideoComplete"); }

void ExampleRewardAd::RewardAdInteractionListener::OnVideoError(int code, const std::string& message) {
    engine::Log::Error("ads", "rewardAd OnVideoError " + std::to_string(code) + ": " + message);
    // Raises ErrorCount but leaves the failed-load run alone, so video errors do not bring
    // NoAdCanCome closer.
    if (Example* example = _example.Get(); example && !example->IsRemoved()) example->CountError();
}

void ExampleRewardAd::RewardAdInteractionListener::OnAdClose() {
    engine::Log::Debug("rewardAd OnAdClose");
    Example* example = _example.Get();
    if (!example || example->IsRemoved()) return;
    engine::Log::Debug("rewardAd OnAdClose: dispose");
    if (example->rewardAd) example->rewardAd->Dispose();
    // The empty slot is what the home scene's loop looks for: it checks about once a second and
    // then starts the next load.
    example->rewardAd.reset();
}
