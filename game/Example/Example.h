#pragma once
#include <memory>
#include <string>
#include <thread>

#include "engine/ads/RewardAdSdk.h"
#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// The rewarded-ad adapter: starts the ad service, registers with the game controller once the
// service reports back, keeps the loaded rewarded ad and shows it on HomeEventDefine.ShowRewardAd.
class Example : public engine::Component {
public:
    // Settings: information (a node reference to the status text).
    void Configure(const nlohmann::json& settings, engine::TemplateContext& context) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The service's completion: registers the adapter whatever `success` says.
    void SdkInitCallback(bool success, const std::string& message);
    void OnHandleEventMessage(const engine::IEventMessage* message);

    // Load errors (other than no fill) and video errors reported so far; the prompt panel
    // watches it to stop waiting.
    int ErrorCount() const { return _errorCount; }
    void CountError() { ++_errorCount; }
    // How a load ended: with an ad, or without (an error or no fill).
    void LoadEnded(bool gotAd) { _failedLoadsInRow = gotAd ? 0 : _failedLoadsInRow + 1; }
    // No ad is to be expected: the service failed to start, or the last loads all came back
    // empty. The prompt panel then says so instead of "loading"; an ad that still arrives ends it.
    static constexpr int kFailedLoadsToGiveUp = 3;
    bool NoAdCanCome() const { return _initFailed || _failedLoadsInRow >= kFailedLoadsToGiveUp; }

    // The status line.
    engine::ComponentRef<engine::Text> information;
    // The ad ready to be shown.
    std::shared_ptr<engine::RewardAd> rewardAd;
    // Kind of the last request: "tishi" or "daan".
    std::string _type;
    // The thread that made the adapter (the main thread).
    static inline std::thread::id MainThreadId;
    static inline bool useMediation = true;

private:
    engine::EventGroup _group;
    int _errorCount = 0;
    int _failedLoadsInRow = 0;
    bool _initFailed = false;
};
