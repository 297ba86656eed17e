#pragma once
#include <string>

#include "engine/ads/RewardAdSdk.h"
#include "engine/core/Node.h"

class Example;

// Loading and showing the adapter's rewarded ad, with the two listeners bound to it.
class ExampleRewardAd {
public:
    // Starts loading one rewarded ad for `example`, dropping the one it holds. `isM` has no effect.
    static void LoadReward(Example* example, bool isM);
    // Shows `example`'s loaded ad, or starts a load when it has none.
    static void ShowReward(Example* example);

    // Results of a load.
    class RewardVideoAdListener : public engine::IRewardVideoAdListener {
    public:
        explicit RewardVideoAdListener(Example* example);
        void OnError(int code, const std::string& message) override;
        void OnRewardVideoAdLoad(std::shared_ptr<engine::RewardAd> ad) override;
        void OnRewardVideoCached() override;
        void OnRewardVideoCached(std::shared_ptr<engine::RewardAd> ad) override;

    private:
        // The adapter may be gone by the time the service answers.
        engine::ComponentRef<Example> _example;
    };

    // Events of the shown ad.
    class RewardAdInteractionListener : public engine::IRewardAdInteractionListener {
    public:
        explicit RewardAdInteractionListener(Example* example);
        void OnAdShow() override;
        void OnAdVideoBarClick() override;
        void OnRewardArrived(bool valid, const std::string& rewardType, const std::string& extra) override;
        void OnVideoSkip() override;
        void OnVideoComplete() override;
        void OnVideoError(int code, const std::string& message) override;
        void OnAdClose() override;

    private:
        engine::ComponentRef<Example> _example;
    };
};
