#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

// The shape of a rewarded-video ad SDK, as the game sees it. The desktop service stands behind
// it today; a phone SDK's bridge can stand behind it later. Every callback arrives on the main
// thread, at the frame's MainThread step.

// How the SDK is started.
struct AdSdkConfig {
    std::string appId;
    std::string appName;
    bool useMediation = false;
    bool debug = false;
    std::string mediationConfig;
    // Privacy: what the SDK may collect.
    bool canUseLocation = false;
    bool canUsePhoneState = false;
    bool canUseWifiState = false;
    int ageGroup = 0;
};

// One rewarded-ad request.
struct RewardAdRequest {
    std::string slotId;
    std::string userId;
    bool vertical = true;
    std::string rewardName;
    int rewardAmount = 1;
    std::string extra;
    // Mediation options.
    std::map<std::string, std::string> mediationExtras;
    std::string scenarioId;
    bool bidNotify = true;
    bool surfaceView = false;
};

// Events of a shown ad.
class IRewardAdInteractionListener {
public:
    virtual ~IRewardAdInteractionListener() = default;
    virtual void OnAdShow() {}
    virtual void OnAdVideoBarClick() {}
    // The reward: `valid` says whether it may be granted.
    virtual void OnRewardArrived(bool valid, const std::string& rewardType, const std::string& extra) = 0;
    virtual void OnVideoSkip() {}
    virtual void OnVideoComplete() {}
    virtual void OnVideoError(int code, const std::string& message) = 0;
    // The ad's layer is gone; the ad cannot be shown again.
    virtual void OnAdClose() = 0;
};

// A loaded rewarded ad. Main thread only.
class RewardAd {
public:
    virtual ~RewardAd() = default;
    virtual void SetInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener) = 0;
    // Shows the ad above everything; an ad shows once.
    virtual void Show() = 0;
    // Frees the ad; a disposed ad shows nothing, and one on screen closes without reward.
    virtual void Dispose() = 0;
    virtual bool Disposed() const = 0;
    // Text form for debug lines.
    virtual std::string Describe() const = 0;
};

// Results of a load.
class IRewardVideoAdListener {
public:
    virtual ~IRewardVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardAd> ad) = 0;
    virtual void OnRewardVideoCached() {}
    virtual void OnRewardVideoCached(std::shared_ptr<RewardAd>) {}
};

class IRewardAdSdk {
public:
    using InitCallback = std::function<void(bool success, const std::string& message)>;
    virtual ~IRewardAdSdk() = default;
    // Takes the configuration; Start needs it.
    virtual void Init(const AdSdkConfig& config) = 0;
    // Starts the SDK; `callback` reports the outcome once.
    virtual void Start(InitCallback callback) = 0;
    virtual bool IsReady() const = 0;
    // Loads one rewarded ad; the listener hears the outcome once.
    virtual void LoadRewardVideoAd(const RewardAdRequest& request, std::shared_ptr<IRewardVideoAdListener> listener) = 0;
};

}  // namespace engine
