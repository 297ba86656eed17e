#pragma once
#include <memory>
#include <thread>

#include "engine/ads/AdSettings.h"
#include "engine/ads/RewardAdSdk.h"

namespace engine {

// The rewarded-video service that stands in for a phone SDK on the desktop. Like real SDKs it
// works on a thread of its own; it answers after the delays of its settings, fills the share of
// loads its fill rate says, and shows an ad as a full-screen video layer (RewardVideoLayer).
// Its clock is the game time it is pumped with, so runs are repeatable frame for frame.
class DesktopAdSdk final : public IRewardAdSdk {
public:
    explicit DesktopAdSdk(AdSettings settings);
    // Stops the service thread; callbacks not yet handed over are dropped.
    ~DesktopAdSdk() override;
    DesktopAdSdk(const DesktopAdSdk&) = delete;
    DesktopAdSdk& operator=(const DesktopAdSdk&) = delete;

    void Init(const AdSdkConfig& config) override;
    void Start(InitCallback callback) override;
    bool IsReady() const override;
    void LoadRewardVideoAd(const RewardAdRequest& request, std::shared_ptr<IRewardVideoAdListener> listener) override;

    // Main thread, once a frame: moves the service's clock to `now` (game seconds), waits until
    // its thread has done everything due by then, and runs every callback it handed over.
    void Pump(double now);
    // Game seconds from `now` until the service has something for the main thread (infinity:
    // nothing pending), so an idle window loop can sleep until then.
    float DueIn(double now) const;

    const AdSettings& Settings() const;
    // Loads asked for and not yet answered.
    int OutstandingLoads() const;
    // The last configuration given to Init (main thread).
    const AdSdkConfig& Config() const { return _config; }

    struct Shared;

private:
    std::shared_ptr<Shared> _shared;
    AdSdkConfig _config;
    bool _initialised = false;
    bool _started = false;
    std::thread _thread;
};

}  // namespace engine
