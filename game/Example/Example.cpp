/*
 * Starts the rewarded-video SDK and turns ShowRewardAd messages into either a show or a load.
 * Start hands the SDK its settings and a callback; SdkInitCallback then subscribes to the message
 * and publishes the component in GameManager, so requests sent earlier reach no handler here. The
 * ad in rewardAd is shared with ExampleRewardAd, which fills it when a load succeeds and empties
 * it when the ad closes.
 */
#include "Example/Example.h"

#include "EventDefine/HomeEventDefine.h"
#include "Example/ExampleRewardAd.h"
#include "GameLogic/GameManager.h"
#include "engine/ads/AdService.h"
#include "engine/core/TemplateContext.h"
#include "engine/core/Log.h"

void Example::Configure(const nlohmann::json& settings, engine::TemplateContext& context) {
    if (engine::Node* node = context.NodeValue(settings, "information")) {
        auto* text = node->GetComponent<engine::Text>();
        if (!text) context.Fail("\"information\" names a node without a text");
        else information = text->RefAs<engine::Text>();
    }
}

// The load listener compares its own thread with this id before it writes the status text.
void Example::Awake() { MainThreadId = std::this_thread::get_id(); }

void Example::Start() {
    engine::IRewardAdSdk* sdk = engine::AdService::Current();
    if (!sdk) {
        engine::Log::Error("ads", "no ad service is installed; rewarded videos are off");
        // The completion is called by hand so that the adapter still registers; it also sets
        // _initFailed, which makes NoAdCanCome true at once instead of after three failed loads.
        SdkInitCallback(false, "no ad service");
        return;
    }
    const engine::AdSettings& s = engine::AdService::Settings();
    engine::AdSdkConfig config;
    config.appId = s.appId;
    config.appName = s.appName;
    // Mediation needs both switches: the static flag can turn it off but cannot force it on
    // against the settings.
    config.useMediation = useMediation && s.useMediation;
    config.debug = false;
    config.mediationConfig = s.mediationConfig;
    config.ageGroup = 0;
    sdk->Init(config);
    // A checked reference is captured instead of this, because the component may be destroyed
    // before the SDK answers.
    sdk->Start([self = RefAs<Example>()](bool success, const std::string& message) {
        if (Example* example = self.Get(); example && !example->IsRemoved()) example->SdkInitCallback(success, message);
    });
}

void Example::SdkInitCallback(bool success, const std::string& message) {
    engine::Log::Debug(std::string("SdkInitCallback success: ") + (success ? "true" : "false"));
    engine::Log::Debug("SdkInitCallback message: " + message);
    engine::Log::Debug(std::string("SdkInitCallback IsSdkReady: ") + (engine::AdService::IsReady() ? "true" : "false"));
    engine::Log::Debug(std::string(64, '-') + "1");
    if (!success) _initFailed = true;
    _group.AddListener<HomeEventDefine::ShowRewardAd>(this, &Example::OnHandleEventMessage);
    GameManager::Instance()->_example = RefAs<Example>();
}

void Example::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (auto* show = dynamic_cast<const HomeEventDefine::ShowRewardAd*>(message); show && engine::IsMessage<HomeEventDefine::ShowRewardAd>(message)) {
        engine::Log::Debug(std::string(64, '-') + "4");
        // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a
        // payload that is not a std::string leaves _type empty.
        const auto* type = std::any_cast<std::string>(&show->Data);
        _type = type ? *type : std::string();
        engine::Log::Debug("this.rewardAd: " + (rewardAd ? rewardAd->Describe() : std::string()));
        if (rewardAd) ExampleRewardAd::ShowReward(this);
        else ExampleRewardAd::LoadReward(this, false);
    }
}

void Example::OnDestroy() {
    _group.RemoveAllListener();
    // A video on screen goes with its adapter; it can reward no one.
    if (rewardAd) rewardAd->Dispose();
    rewardAd.reset();
}
