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
};
